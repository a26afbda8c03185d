# Sourced by the screenshot scripts, from the top of the checkout
# with `set -euo pipefail`: a real X server (Xvfb with openbox, unless one is
# already on the display), the program in a temporary copy of its directory
# with settings of its own, and the helpers that drive and shoot it.
#
# Sets DISPLAY (CHEHENG_DISPLAY, else $x_display, else :96), $work (a temporary
# folder with the program's folder ($x_program, else program), home/ and routes/,
# removed on exit) and $started (the processes stopped on exit); the screen is
# $x_screen (else 1600x1000x24); shots go to "${out}NAME.png".

export DISPLAY=${CHEHENG_DISPLAY:-${x_display:-:96}}
x_program=${x_program:-program}
work=$(mktemp -d)
started=()
cleanup() {
  # The program saves its record as it ends: wait for it before the folder goes.
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

if ! xdpyinfo >/dev/null 2>&1; then
  Xvfb "$DISPLAY" -screen 0 "${x_screen:-1600x1000x24}" >/dev/null 2>&1 &
  started+=($!)
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  started+=($!)
  sleep 1
fi

mkdir -p "$work/$x_program" "$work/home" "$work/routes"
cp build/bin/cheheng build/bin/澈衡测量综合程序帮助文件.txt "$work/$x_program/"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"

shot() { sleep "${2:-0.8}"; import -window root "${out}$1.png"; echo "${out}$1.png"; }
# The visible windows of a process, newest last.
windows_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null || true; }
wait_windows() { # pid, count: waits until the process shows that many windows
  for _ in $(seq 100); do
    [[ $(windows_of "$1" | wc -l) -ge $2 ]] && return 0
    sleep 0.1
  done
  echo "no window of process $1" >&2
  return 1
}
geometry_of() { # window: "x y width height" of its client area
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}
# Starts the program, waits for its main window and brings it forward: the
# process in $pid, the window in $main.
start_program() {
  "$work/$x_program/cheheng" >/dev/null 2>&1 &
  pid=$!
  started+=("$pid")
  wait_windows "$pid" 1
  main=$(windows_of "$pid" | head -1)
  xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
  sleep 0.5
}
# Waits for the route window of $pid (its title begins "线路 - "): in $route.
wait_route_window() {
  route=
  for _ in $(seq 100); do
    route=$(xdotool search --all --onlyvisible --pid "$pid" --name '^线路 - ' 2>/dev/null | head -1 || true)
    [[ -n "$route" ]] && break
    sleep 0.1
  done
  [[ -n "$route" ]] || { echo "the route window did not appear" >&2; exit 1; }
  sleep 0.5
}
# The route window at the top left, 1600 × 960: the place of its client area
# in $rx $ry, its size in $rw $rh.
place_route_window() {
  wmctrl -i -r "$route" -e 0,0,0,1600,960 || true
  sleep 1
  read -r rx ry rw rh < <(geometry_of "$route")
}
