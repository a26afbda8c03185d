#!/usr/bin/env bash
# Shows the route window on a real X server (Xvfb with the openbox window manager)
# and takes screenshots of what a user sees: a published route opened from its CSV
# tables, the plan zoomed in and out, the profile, a query and its log line, a JD
# route typed into the table with a mistyped cell marked, and the unsaved-route
# question; then the 逐桩坐标表 dialog (its preview of 10^5 stations, an export
# cancelled, the stakes on the plan), a PDF of the stake table and the plan made by
# the program and rendered page by page with pdftoppm, the batch check of a file of
# surveyed points, a route file changed by another program, and the route saved
# as a workbook; then a long road (14 km, 101 elements, 91 PVIs): its profile zoomed,
# panned and fitted, key points copied (the clipboard's text kept beside the
# shots), a query on a 1366×768 screen, the batch check of points on the pavement,
# on a slope and far away, and its plan on paper in route order.
#
#   scripts/route-screenshots.sh [output-prefix]      (default build/screenshots/route-)
#
# The display is :96 unless CHEHENG_DISPLAY names another; an X server already
# there is used as it is. The program runs from a temporary copy of its directory,
# with settings of its own. Needs the packages below (installed through scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh xvfb openbox xdotool x11-utils wmctrl imagemagick poppler-utils xclip bc
scripts/build.sh build >/dev/null

out=${1:-build/screenshots/route-}
mkdir -p "$(dirname "${out}x")"
source scripts/x-session.sh

# The published element table with a profile and a cross-section over it.
printf '\xef\xbb\xbf起点桩号,X,Y,方位角,长度,起点半径,终点半径,转向\r\n%s\r\n%s\r\n%s\r\n%s\r\n' \
  'K7+000,39351.594,72418.7097,257.8746719,1552.052,∞,∞,' \
  'K8+552.052,39025.584,70901.283,257.8746719,200,∞,1800,右' \
  'K8+752.052,38987.2071,70705.0275,261.0577708,1148.361,1800,1800,右' \
  'K9+900.413,39170.3263,69590.9925,297.6112367,200,1800,∞,右' >"$work/routes/elements.csv"
printf '桩号,高程,R\r\nK7+000,100,\r\nK7+800,112,15000\r\nK8+900,104.5,20000\r\nK10+100.413,113,\r\n' \
  >"$work/routes/profile.csv"
printf '桩号,左宽,左横坡,右宽,右横坡\r\nK7+000,12,2,12,2\r\n' >"$work/routes/sections.csv"

start_program

# 线路 > 打开线路: the three CSV tables chosen together, placed by their names; the
# route window that shows them in $route. Screenshots of the dialogs where a prefix is given.
open_published() {
  xdotool key alt+r; sleep 0.3; xdotool key o
  sleep 1.2
  xdotool type --delay 20 "$work/routes/"; xdotool key Return; sleep 0.6
  xdotool type --delay 20 '"elements.csv" "profile.csv" "sections.csv"'
  [[ -n "${1:-}" ]] && shot "$1-open-dialog" 0.5
  xdotool key Return
  sleep 1
  [[ -n "${1:-}" ]] && shot "$2-csv-tables-dialog" 0.3
  xdotool key Return
  wait_route_window
}
open_published 00 01
place_route_window
shot 02-route-window 1

# The plan: the wheel about a point on the curve, in and out, and fitted again.
px=$((rx + rw * 70 / 100)); py=$((ry + rh * 28 / 100))
xdotool mousemove "$px" "$py"
for _ in $(seq 8); do xdotool click 4; sleep 0.05; done
shot 03-plan-zoomed-in 1
for _ in $(seq 14); do xdotool click 5; sleep 0.05; done
shot 04-plan-zoomed-out 1
xdotool key ctrl+0
sleep 0.5

# A query typed at the keyboard: Alt+K to the station, K8+800 left 7.5, Enter.
xdotool key alt+k; xdotool type --delay 30 'K8+800'
xdotool key Tab; xdotool type --delay 30 '左7.5'
xdotool key Return
shot 05-station-query 0.8
# The point back: Alt+X, Alt+Y, Alt+H with a measured elevation.
xdotool key alt+x; xdotool type --delay 20 '38996.000'
xdotool key alt+y; xdotool type --delay 20 '70750.000'
xdotool key alt+h; xdotool type --delay 20 '105.2'
xdotool key Return
shot 06-point-query 0.8
# The cursor over the plan: its station and offset in the status bar.
xdotool mousemove "$px" "$py"
sleep 0.3
xdotool mousemove "$((px + 3))" "$((py + 2))"
shot 07-cursor-station 0.6
# The main window's log holds both answers (the caret to the last line's start).
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
read -r mx my _ _ < <(geometry_of "$main")
xdotool mousemove "$((mx + 300))" "$((my + 400))" click 1
xdotool key ctrl+End Home
shot 08-main-window-log 0.8

# A JD route typed into a new route's table, cell by cell; R of JD2 mistyped.
xdotool windowactivate --sync "$route" >/dev/null 2>&1 || true
xdotool key alt+r; sleep 0.3; xdotool key n
sleep 0.6
type_row() { # the cells of one row, Tab after each
  for c in "$@"; do
    [[ -n "$c" ]] && xdotool type --delay 15 "$c"
    xdotool key Tab
  done
}
type_row BP 2815000 408000 K0+000 '' '' ''
type_row JD1 2815600 408100 '' 800 120 120
type_row JD2 2815900 408700 '' 3O0 60 60
type_row JD3 2816500 408750 '' 600 100 80
type_row EP 2817000 409300 '' '' '' ''
xdotool key Escape
shot 09-jd-typed-with-fault 1
# The tooltip of the marked cell: the mouse over R of JD2.
cx=$((rx + 382)); cy=$((ry + 190))
xdotool mousemove "$cx" "$cy"; sleep 0.2; xdotool mousemove "$((cx + 2))" "$cy"
shot 10-fault-tooltip 1.6
# Mended: Ctrl+Z would take the typing back; the cell typed again instead.
xdotool mousemove "$cx" "$cy" click --repeat 2 1
sleep 0.3
xdotool key ctrl+a; xdotool type --delay 20 '300'; xdotool key Return
xdotool mousemove "$((rx + rw * 70 / 100))" "$((ry + rh * 30 / 100))"
shot 11-jd-route 1
for _ in $(seq 6); do xdotool click 4; sleep 0.05; done
shot 12-jd-plan-zoomed-in 1
xdotool key ctrl+0
# The computed tables of the typed route: curve elements, then key points in DMS.
xdotool mousemove "$((rx + 484))" "$((ry + 101))" click 1
shot 13-curve-elements 0.8
xdotool mousemove "$((rx + 544))" "$((ry + 101))" click 1
xdotool key alt+v; sleep 0.3; xdotool key d
shot 14-key-points-dms 0.8

# Closing the window with the route changed asks first; Escape keeps it.
xdotool key alt+r; sleep 0.3; xdotool key c
shot 15-unsaved-question 1
xdotool key Escape
sleep 0.3

# ---- The stake list, print, batch check, files changed on disk ----------------------------

# The program again (its record saved as it ends), the published route opened again.
kill "$pid"; wait "$pid" 2>/dev/null || true
start_program
open_published
wmctrl -i -r "$route" -e 0,0,0,1600,960 || true
sleep 0.8
xdotool windowactivate --sync "$route" >/dev/null 2>&1 || true

find_window() { # title pattern
  local w=
  for _ in $(seq 100); do
    w=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -1 || true)
    [[ -n "$w" ]] && { echo "$w"; return 0; }
    sleep 0.1
  done
  echo "no window named $1" >&2
  return 1
}
gone() { # title pattern: waits until no window of the program has it
  for _ in $(seq 100); do
    [[ -z $(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null || true) ]] && return 0
    sleep 0.1
  done
}
field() { # Alt key of a field's label, then its new text (Tab to leave it)
  xdotool key "alt+$1"; xdotool key ctrl+a; xdotool type --delay 15 -- "$2"; xdotool key Tab
}

# 工具 > 逐桩坐标表 (Ctrl+T): every 20 m with the key points, side stakes at 7.5 m.
xdotool key ctrl+t
stakes=$(find_window '^逐桩坐标表 - ')
wmctrl -i -r "$stakes" -e 0,300,40,1120,900 || true
sleep 0.5
xdotool key alt+o; xdotool key Tab; xdotool key ctrl+a; xdotool type --delay 15 -- '-7.5, 7.5'; xdotool key Tab
shot 16-stake-list 1
# Closed, the stakes stay on the plan and the profile.
xdotool key Escape
sleep 0.3
shot 17-plan-with-stakes 0.8
px=$((rx + rw * 80 / 100)); py=$((ry + rh * 17 / 100))
xdotool mousemove "$px" "$py"
for _ in $(seq 10); do xdotool click 4; sleep 0.05; done
shot 18-plan-stakes-zoomed-in 1
xdotool key ctrl+0

# 10^5 stations: the preview counts them at once and scrolls to the last row.
xdotool key ctrl+t
stakes=$(find_window '^逐桩坐标表 - ')
field i '0.031'
read -r sx sy sw sh < <(geometry_of "$stakes")
xdotool mousemove "$((sx + sw / 2))" "$((sy + sh / 2))" click 1
xdotool key ctrl+End
shot 19-preview-100000-stations 0.4
shot 20-preview-walked 2

# An export of 1.5 million stakes, cancelled while the bar moves: no file.
field i '0.002'
xdotool key alt+m; sleep 0.2; xdotool key Home; xdotool key Down; xdotool key Return # CASS .dat
xdotool key alt+s
find_window '^导出逐桩坐标$' >/dev/null; sleep 0.3
xdotool key ctrl+a; xdotool type --delay 10 "$work/routes/cancelled.dat"; xdotool key Return
gone '^导出逐桩坐标$'
shot 21-export-under-way 0.6
# 取消, clicked: the button stands left of 关闭 at the dialog's bottom right.
read -r sx sy sw sh < <(geometry_of "$stakes")
xdotool mousemove "$((sx + sw - 139))" "$((sy + sh - 26))" click 1
shot 22-export-cancelled 2
[[ ! -e "$work/routes/cancelled.dat" ]] || echo "cancelled.dat was written" >&2

# Every 20 m again; the stake table and the plan at 1:2000 as a PDF.
field i '20'
xdotool key alt+s
find_window '^导出逐桩坐标$' >/dev/null; sleep 0.3
xdotool key ctrl+a; xdotool type --delay 10 "$work/routes/stakes.dat"; xdotool key Return
shot 23-exported 1.5
xdotool key alt+d
find_window '^导出 PDF$' >/dev/null; sleep 0.3
xdotool key ctrl+a; xdotool type --delay 10 "$work/routes/stakes.pdf"; xdotool key Return
shot 24-pdf-written 3
if [[ -f "$work/routes/stakes.pdf" ]]; then
  pdftoppm -r 70 -png "$work/routes/stakes.pdf" "${out}25-pdf-page"
  ls "${out}"25-pdf-page*.png
else
  echo "the PDF was not written" >&2
fi
xdotool key Escape
sleep 0.3

# The batch check: surveyed points in CASS form, one line that does not read.
printf '%s\r\n' '4' '1,,71442.5950,39134.2110,110.000' '2,,71637.0000,39176.0000,99.800' \
  '坏,,七万,39000,100' '3,,72430.0000,39360.0000,100.000' | iconv -f UTF-8 -t GBK >"$work/routes/points.dat"
xdotool windowactivate --sync "$route" >/dev/null 2>&1 || true
xdotool key ctrl+b
batch=$(find_window '^批量检核 - ')
wmctrl -i -r "$batch" -e 0,200,80,1200,620 || true
sleep 0.5
xdotool key alt+o
find_window '^打开实测点文件$' >/dev/null; sleep 0.3
xdotool key ctrl+a; xdotool type --delay 10 "$work/routes/points.dat"; xdotool key Return
shot 26-batch-check 1.2
xdotool key Escape
sleep 0.3

# The profile changed by another program while the main window is in front: back
# in the route window, the question.
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
sleep 0.5
printf '桩号,高程,R\r\nK7+000,101,\r\nK7+800,112,15000\r\nK8+900,104.5,20000\r\nK10+100.413,113,\r\n' \
  >"$work/routes/profile.csv"
xdotool windowactivate --sync "$route" >/dev/null 2>&1 || true
shot 27-changed-on-disk 1.2
xdotool key Return # 重新读入: nothing unsaved, the default
sleep 0.8

# 线路 > 另存为: the route as a workbook.
xdotool key alt+r; sleep 0.3; xdotool key a
find_window '^线路另存为$' >/dev/null; sleep 0.3
xdotool key ctrl+a; xdotool type --delay 10 "$work/routes/route.xlsx"; xdotool key Return
shot 28-saved-as-workbook 1.2
[[ -f "$work/routes/route.xlsx" ]] || echo "the workbook was not written" >&2

# ---- A long road: 14 km, 101 elements with transitions, 91 PVIs ------------------------------

# The JD table, profile and cross-section of tests/fixtures/long-route, opened as CSV
# tables (under Latin names, which xdotool types without fail; the CSV dialog places
# them by these too); the folder as it is for cheheng-route below.
cp -r tests/fixtures/long-route "$work/long"
mkdir -p "$work/long-csv"
cp "$work/long/交点.csv" "$work/long-csv/jd.csv"
cp "$work/long/竖曲线.csv" "$work/long-csv/profile.csv"
cp "$work/long/横断面.csv" "$work/long-csv/sections.csv"
xdotool windowactivate --sync "$route" >/dev/null 2>&1 || true
xdotool key alt+r; sleep 0.3; xdotool key o
sleep 1.2
xdotool type --delay 20 "$work/long-csv/"; xdotool key Return; sleep 0.6
xdotool type --delay 20 '"jd.csv" "profile.csv" "sections.csv"'
xdotool key Return; sleep 1
xdotool key Return
sleep 1.5
place_route_window
shot 30-long-road 1
# The profile (below the plan): the wheel about a point of it, a drag, a double click.
vx=$((rx + rw * 78 / 100)); vy=$((ry + rh * 62 / 100))
xdotool mousemove "$vx" "$vy"
for _ in $(seq 10); do xdotool click 4; sleep 0.05; done
shot 31-long-profile-zoomed 1
xdotool mousemove "$vx" "$vy" mousedown 1; sleep 0.1
for s in $(seq 1 10); do xdotool mousemove "$((vx - s * 25))" "$vy"; sleep 0.03; done
xdotool mouseup 1
shot 32-long-profile-panned 1
xdotool mousemove "$vx" "$vy" click --repeat 2 1
shot 33-long-profile-fitted 1

# 主点: a block of cells selected and copied; the clipboard as a spreadsheet gets it.
xdotool mousemove "$((rx + 544))" "$((ry + 101))" click 1
sleep 0.4
xdotool mousemove "$((rx + 60))" "$((ry + 150))" click 1
xdotool keydown shift; xdotool mousemove "$((rx + 300))" "$((ry + 260))" click 1; xdotool keyup shift
xdotool key ctrl+c
shot 34-long-key-points-copied 0.6
xclip -selection clipboard -o >"${out}34-long-key-points-copied.txt" 2>/dev/null || echo "no clipboard" >&2
echo "${out}34-long-key-points-copied.txt"

# On a screen of 1366×768: a query whose answer is long.
wmctrl -i -r "$route" -e 0,0,0,1366,738 || true
sleep 0.8
xdotool key alt+k; xdotool key ctrl+a; xdotool type --delay 20 'K19+250'
xdotool key Tab; xdotool key ctrl+a; xdotool type --delay 20 '右6'
xdotool key Return
shot 35-long-small-screen 1
wmctrl -i -r "$route" -e 0,0,0,1600,960 || true
sleep 0.5

# The batch check: on the pavement, on a fill slope, beyond the reach, before the start.
at() { build/bin/cheheng-route at "$work/long" --station "$1" --offset "$2" | tail -1; }
point() { # name station offset dz: the point at that station and offset, dz above its design
  IFS=, read -r _ _ x y _ z < <(at "$2" "$3")
  printf '%s,,%s,%s,%.3f\r\n' "$1" "$y" "$x" "$(echo "${z:-300} + $4" | bc -l)"
}
{
  printf '5\r\n'
  point 中线 K15+000 0 0.012
  point 路面左 K15+000 -9.5 -0.020
  IFS=, read -r _ _ _ _ _ hinge < <(at K16+200 12.75)
  IFS=, read -r _ _ x y _ _ < <(at K16+200 20)
  printf '%s,,%s,%s,%.3f\r\n' 填方坡 "$y" "$x" "$(echo "$hinge - 2.5" | bc -l)"
  IFS=, read -r _ _ x y _ _ < <(at K21+000 -7200)
  printf '%s,,%s,%s,%.3f\r\n' 远点 "$y" "$x" 300
  IFS=, read -r _ _ x y _ _ < <(at K12+350 0)
  printf '%s,,%.4f,%s,%.3f\r\n' 起点前 "$(echo "$y - 20" | bc -l)" "$x" 312
} | iconv -f UTF-8 -t GBK >"$work/long/surveyed.dat"
xdotool key ctrl+b
batch=$(find_window '^批量检核 - ')
wmctrl -i -r "$batch" -e 0,100,80,1450,560 || true
sleep 0.5
xdotool key alt+o
find_window '^打开实测点文件$' >/dev/null; sleep 0.3
xdotool key ctrl+a; xdotool type --delay 10 "$work/long/surveyed.dat"; xdotool key Return
shot 36-long-batch-check 1.2
xdotool key Escape
sleep 0.3

# The plan of the long road on paper at 1:1000, after a stake table every 20 m.
xdotool windowactivate --sync "$route" >/dev/null 2>&1 || true
xdotool key ctrl+t
stakes=$(find_window '^逐桩坐标表 - ')
field i '20'
xdotool key alt+d
find_window '^导出 PDF$' >/dev/null; sleep 0.3
xdotool key ctrl+a; xdotool type --delay 10 "$work/long/long.pdf"; xdotool key Return
for _ in $(seq 120); do [[ -f "$work/long/long.pdf" ]] && break; sleep 0.5; done
sleep 1
if [[ -f "$work/long/long.pdf" ]]; then
  pages=$(pdfinfo "$work/long/long.pdf" | awk '/^Pages:/ {print $2}')
  pdftoppm -r 70 -png -f 1 -l 1 "$work/long/long.pdf" "${out}37-long-pdf-table"
  # The plan's pages: the first four large, all of them small in their order.
  # (the first in landscape)
  first_plan=$(pdfinfo -f 1 -l "$pages" "$work/long/long.pdf" |
    awk '/^Page +[0-9]+ size:/ && $4 > $6 {print $2; exit}')
  pdftoppm -r 70 -png -f "$first_plan" -l "$((first_plan + 3))" "$work/long/long.pdf" "${out}38-long-pdf-plan"
  pdftoppm -r 18 -png -f "$first_plan" -l "$pages" "$work/long/long.pdf" "$work/long/small"
  montage -mode concatenate -tile 8x "$work/long/small"-*.png "${out}39-long-pdf-plan-pages.png"
  ls "${out}"37-* "${out}"38-* "${out}"39-*
else
  echo "the long road's PDF was not written" >&2
fi
xdotool key Escape
