#!/usr/bin/env bash
# The installed program as a Windows user meets it, under Wine on a virtual screen:
# the installer run silently, the Start-menu entry and the entry in the list of
# installed programs, the window started, a command's prompts answered, its result
# logged and kept in the record in the user's application data, the window closed;
# the portable zip keeping its record beside itself; the uninstaller taking the
# program away and leaving the record. Screenshots are left in WORK.
#
#   tests/windows/installed_program_test.sh SETUP.EXE ZIP WORK
set -euo pipefail
setup=$(realpath "$1")
zip_file=$(realpath "$2")
work=$3
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")

passed=0 failures=0
check() { # check WHAT COMMAND...: runs the command, says whether it held
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
    passed=$((passed + 1))
  else
    echo "FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}

# A screen of the test's own: the first free display from 90 on.
display=90
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=":$display"
started=()
cleanup() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break || sleep 0.1; done
openbox >/dev/null 2>&1 &
started+=($!)

export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1
wineserver -w
drive_c="$WINEPREFIX/drive_c"
name=澈衡测量综合程序
program_dir="$drive_c/Program Files/$name"
record_dir="$drive_c/users/${USER:-$(id -un)}/AppData/Roaming/$name"

# Waits for a visible window of exactly that title; prints its id.
window() { timeout "${2:-60}" xdotool search --sync --onlyvisible --name "^$1\$" | head -1; }
ended() { # ended PID: waits up to 20 s for the program to end; kills it when it does not
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null && sleep 0.2 || break; done
  if kill -0 "$1" 2>/dev/null; then
    kill "$1"
    wineserver -k || true
    return 1
  fi
  wineserver -w
}

# --- the portable zip, first, on a machine without a record of the program --------------------
portable="$drive_c/便携"
mkdir -p "$portable"
(cd "$portable" && unzip -q "$zip_file")
portable_program=$(ls -d "$portable"/cheheng-*)
wine "C:\\便携\\$(basename "$portable_program")\\cheheng.exe" >"$work/portable.log" 2>&1 &
app=$!
main=$(window "$name") || true
if [[ -n "$main" ]]; then
  import -window root "$work/0-portable.png"
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  xdotool key alt+F4
fi
check "the copy from the zip closes" ended "$app"
check "a copy from the zip keeps its record beside itself" test -f "$portable_program/date.xlsx"
check "a copy from the zip leaves the user's data folder alone" test ! -e "$record_dir"

# --- installing --------------------------------------------------------------------------
wine "$setup" /S
wineserver -w
check "the programs, their modules, the help file, Qt's platform plugin and the marker are in Program Files" \
  test -f "$program_dir/cheheng.exe" -a -f "$program_dir/cheheng-route.exe" -a -f "$program_dir/${name}帮助文件.txt" \
  -a -f "$program_dir/platforms/qwindows.dll" -a -f "$program_dir/installed.txt" \
  -a -f "$program_dir/cheheng-beacon.dll" -a -f "$program_dir/cheheng-print.dll" \
  -a -f "$program_dir/Qt6Network.dll" -a -f "$program_dir/Qt6PrintSupport.dll"
check "the Start menu has the entry $name" \
  test -f "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$name.lnk"
check "the list of installed programs names the version" \
  grep -q '^"DisplayVersion"="'"$(sed -n 's/^project(cheheng VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")"'"' \
  "$WINEPREFIX/system.reg"

# --- the window ----------------------------------------------------------------------------
wine "C:\\Program Files\\$name\\cheheng.exe" >"$work/cheheng.log" 2>&1 &
app=$!
main=$(window "$name") || true
check "the window $name opens" test -n "$main"
if [[ -n "$main" ]]; then
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  import -window root "$work/1-started.png"
  # The second button is 直线: the keyboard moves to it from the first and presses it.
  # Keys go through the X server's test extension (Wine takes no sent events), to
  # the window made active first.
  xdotool key Tab
  xdotool key space
  # 计算桩号, 起点桩号, 起点x0, 起点y0, 方位角 by the second point (x1, y1).
  asked=0
  for answer in 150 100 0 0 100 100; do
    prompt=$(window 请输入 20) || break
    [[ $asked == 0 ]] && import -window root "$work/2-prompt.png"
    xdotool windowactivate --sync "$prompt" 2>/dev/null || true
    xdotool key ctrl+a
    xdotool type --delay 20 "$answer"
    xdotool key Return
    asked=$((asked + 1))
    sleep 0.5
  done
  check "the prompts 请输入 of 直线 came, one an answer" test "$asked" = 6
  sleep 1
  import -window root "$work/3-result.png"
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  xdotool key alt+F4
fi
check "the window closes and the program ends" ended "$app"

# The log as the record keeps it: the workbook's XML, whatever part holds it.
logged() {
  /usr/bin/python3 - "$1" "$2" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    text = "".join(z.read(n).decode("utf-8") for n in z.namelist() if n.endswith(".xml"))
sys.exit(0 if sys.argv[2] in text else 1)
PY
}
check "the record is in the user's application data ($record_dir)" test -f "$record_dir/date.xlsx"
check "nothing of the record is in Program Files" bash -c "! ls '$program_dir' | grep -q '^date'"
check "the record keeps the logged result x=35.355 (50 m at 45°: 50·cos 45° = 35.355)" \
  logged "$record_dir/date.xlsx" "x(水平直线段中线北坐标)=35.355"

# --- uninstalling -------------------------------------------------------------------------
wine "C:\\Program Files\\$name\\uninstall.exe" /S
wineserver -w # the uninstaller returns before its copy in the temporary folder is done
sleep 1
wineserver -w
check "the uninstaller takes the program away" test ! -e "$program_dir/cheheng.exe"
check "the uninstaller takes the Start-menu entry away" \
  test ! -e "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$name.lnk"
check "the uninstaller leaves the user's record" test -f "$record_dir/date.xlsx"

echo "installed program under Wine: $passed passed, $failures failed"
[[ $failures == 0 ]]
