#!/usr/bin/env bash
# Shows the route window's 构造物 tab on a real X server (Xvfb with openbox) and
# takes screenshots: a route workbook carrying a structure table opened through
# 线路 > 打开线路, the tab with a pier's points and checks, the structures on the
# plan (fitted, then zoomed in on the piers and the culvert).
#
#   scripts/structures-screenshots.sh [output-prefix]   (default build/screenshots/structures-)
#
# The display is :96 unless CHEHENG_DISPLAY names another; an X server already
# there is used as it is. The program runs from a temporary copy of its directory.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh xvfb openbox xdotool x11-utils wmctrl imagemagick
scripts/build.sh build >/dev/null

out=${1:-build/screenshots/structures-}
mkdir -p "$(dirname "${out}x")"
source scripts/x-session.sh

# A short route: north from BP, a curve of R 100 to the right at JD1, east to EP;
# an abutment, a radial pier and a culvert on the curve, two piers at 60° after it
# (one in each convention).
/usr/bin/python3 - "$work/routes/桥涵.xlsx" <<'PY'
import sys
import openpyxl
wb = openpyxl.Workbook()
jd = wb.active
jd.title = "交点"
jd.append(["交点号", "X", "Y", "桩号", "R", "Ls1", "Ls2"])
jd.append(["BP", 0, 0, 0, None, None, None])
jd.append(["JD1", 200, 0, None, 100, 0, 0])
jd.append(["EP", 200, 200, None, None, None, None])
s = wb.create_sheet("构造物")
s.append(["构造物", "桩号", "右夹角", "布置", "部件", "名称", "d1", "d2", "d1终", "d2终", "长", "宽", "行数", "列数",
          "行距", "列距", "进口", "出口", "涵宽", "进口翼墙角", "进口翼墙长", "出口翼墙角", "出口翼墙长", "顶高程"])
rows = [
    ["A0", "K0+040", 90, None, "基础", None, 0, 0, None, None, 16, 4],
    ["A0", None, None, None, "台背", None, -7, 1.5, 7, 1.5],
    ["A0", None, None, None, "翼墙", "左翼墙", -7, 1.5, -11, -4],
    ["A0", None, None, None, "翼墙", "右翼墙", 7, 1.5, 11, -4],
    ["P1", "K0+140", 90, "径向", "桩基", None, 0, 0, None, None, None, None, 2, 3, 3.2, 3, None, None, None,
     None, None, None, None, 48.5],
    ["P1", None, None, None, "承台", None, 0, 0, None, None, 9, 5],
    ["HD1", "K0+200", 90, "径向", "涵洞", None, None, None, None, None, None, None, None, None, None, None, -14,
     12, 3, 30, 5, 45, 6],
    ["P2", "K0+290", 60, "斜交斜做", "桩基", None, 0, 0, None, None, None, None, 2, 3, 3.2, 3],
    ["P2", None, None, None, "承台", None, 0, 0, None, None, 10, 5],
    ["P3", "K0+325", 60, "斜交正做", "桩基", None, 0, 0, None, None, None, None, 2, 3, 3.2, 3],
    ["P3", None, None, None, "承台", None, 0, 0, None, None, 10, 5],
]
for r in rows:
    s.append(r + [None] * (24 - len(r)))
wb.save(sys.argv[1])
PY

start_program

# 线路 > 打开线路: the workbook by its path.
xdotool key alt+r; sleep 0.3; xdotool key o
sleep 1.2
xdotool type --delay 20 "$work/routes/桥涵.xlsx"
xdotool key Return
wait_route_window
place_route_window

# The 构造物 tab, the last but one: the wheel over the tab bar (its place in a window
# of 1600 × 960 on openbox's default theme) turns to the last tab, then one back;
# its list's second row (P1).
xdotool mousemove "$((rx + 24))" "$((ry + 101))"
for _ in $(seq 30); do xdotool click 5; done
xdotool click 4
shot 01-tab-and-plan 1
xdotool mousemove "$((rx + 60))" "$((ry + 190))" click 1
xdotool key Down
shot 02-radial-pier-points 1

# The plan zoomed in on the culvert and the radial pier on the curve, then on the
# two piers at 60° after it (places in the fitted plan of this route and window).
zoom_at() { # x, y in the window, wheel clicks (4 in, 5 out)
  xdotool mousemove "$((rx + $1))" "$((ry + $2))"
  for _ in $(seq "$3"); do xdotool click "${4:-4}"; sleep 0.05; done
}
zoom_at 1215 118 10
shot 03-plan-skewed-piers-zoomed-in 1
zoom_at 1215 118 10 5 # back out about the same point
zoom_at 1085 150 8
shot 04-plan-curve-zoomed-in 1
