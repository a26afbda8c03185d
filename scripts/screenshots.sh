#!/usr/bin/env bash
# Shows the program on a real X server (Xvfb with the openbox window manager) and
# takes screenshots of what a user sees: the window, a message box, the prompt, the
# open dialog, the log's context menu, the help, the window maximised, a refused
# second copy and a damaged record at start.
#
#   scripts/screenshots.sh [output-prefix]      (default build/screenshots/)
#
# The display is :91 unless CHEHENG_DISPLAY names another (":92"); an X server
# already there is used as it is. The program runs from a temporary copy of its
# directory, with settings of its own, so that neither build/bin nor your settings
# change. Needs the packages below (installed through scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh xvfb openbox xdotool x11-utils wmctrl imagemagick
scripts/build.sh build >/dev/null

out=${1:-build/screenshots/}
[[ "$out" == */ ]] && mkdir -p "$out"
x_display=:91 x_screen=1280x1024x24 x_program=程序
source scripts/x-session.sh

# Absolute place of a window's client area: "x y".
place_of() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'; }
start() { "$work/程序/cheheng" >/dev/null 2>&1 & pid=$!; started+=("$pid"); }
quit() { # closes the main window through 文件 > 退出 and waits for the process
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  xdotool key alt+f; sleep 0.3; xdotool key x
  for _ in $(seq 50); do kill -0 "$2" 2>/dev/null || return 0; sleep 0.1; done
}

start
first=$pid
wait_windows "$first" 1
main=$(windows_of "$first" | head -1)
read -r mx my < <(place_of "$main")
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
shot 01-window 1

xdotool key alt+h; sleep 0.3; xdotool key a
shot 02-about-box
xdotool key Return

xdotool mousemove $((mx + 36)) $((my + 47)) click 1 # 直线方位角
shot 03-prompt
xdotool key Escape

xdotool key alt+f; sleep 0.3; xdotool key o
shot 04-open-dialog 1.5
xdotool key Escape

xdotool mousemove $((mx + 300)) $((my + 300)) click 3
shot 05-log-context-menu
xdotool key Escape

xdotool key alt+h; sleep 0.3; xdotool key s
shot 06-help 1.2
xdotool windowactivate --sync "$(windows_of "$first" | tail -1)" >/dev/null 2>&1 || true
xdotool key Escape

wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
shot 07-maximised 1.2

# A second copy on the same record: the first comes back from the task bar, the
# second says so and ends.
xdotool windowminimize "$main"
sleep 0.5
start
second=$pid
shot 08-second-copy 2.5
xdotool windowactivate --sync "$(windows_of "$second" | tail -1)" >/dev/null 2>&1 || true
xdotool key Return
sleep 1.5
quit "$main" "$first"

# A record that cannot be read: the notice at start.
printf 'PK\003\004 no workbook' >"$work/程序/date.xlsx"
start
wait_windows "$pid" 2
shot 09-damaged-record 1
xdotool key Return
quit "$(windows_of "$pid" | head -1)" "$pid"
