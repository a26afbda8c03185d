#!/usr/bin/python3
"""The formation of curved routes (superelevation and widening) against the textbook.

Three routes laid out as JD tables, each curve's run-off and widening as a design
states them, are written as CSV tables; cheheng-route's 路基设计表 (`formation`),
its per-curve check (`formation --curves`), the edge stakes (`stakes --edges`) and
`at` at offsets inside every part of the section are compared with the textbook's computation written out below,
which shares no code with the program (geometry.py gives only the stations of the
curves' key points, from the JD table):

- route_t: a new two-lane road turning about its inner edge, the design elevation
  at the inner subgrade edge (路基内边缘): a right and a left curve, one run-off
  shorter than its transition starting later, widening of both kinds, a reverse
  pair with a short straight between joined into one change;
- route_e: the same plan and curves, the design elevation at the centre line;
- route_s: route_t's curves given by their four stations instead of their JDs;
- route_c: a two-lane road turning about its centre line, the design elevation at
  the centre line, the outer shoulder raised over 10 m before each run-off, a
  curve without transitions (its run-off on the straight), a joined reverse pair;
- route_f: route_c with the design elevation at the inner subgrade edge;
- route_d: a divided road (median, kerb strips, lanes, hard shoulders) turning each
  carriageway about its own median edge, the design elevation at the median edges.

A cross-section table (stations and crossfalls, rows a fraction of a millimetre
apart among them) is checked by `at` against linear interpolation done here.

  check_formation.py check BIN   exit status 1 on any difference

Tolerances: 0.1 mm for elevations and offsets, 0.001 % for crossfalls, each plus
half a unit of the last digit printed.

Standard library only (Debian's /usr/bin/python3).
"""

import cmath
import csv
import io
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import geometry as G  # noqa: E402

LENGTH_TOLERANCE = 1e-4
CROSSFALL_TOLERANCE = 1e-3

# ---- The textbook method ----------------------------------------------------------------
#
# Signs in this file: a rise is positive where the surface goes UP away from the
# centre line (the normal crown is -i_G on both sides). The program prints
# crossfalls positive where the surface falls; the comparison negates.
#
# Notation: w the carriageway of one side (kerb strip + lanes + hard shoulder, one
# plane), j the earth shoulder, i_G crown, i_J shoulder slope, i_h rate, L_c
# run-off, x from the start of the run-off, s = x / L_c.
#
# About the centre line: the outer side rises -i_G + (i_G + i_h)·s; the inner keeps
# -i_G until the outer reaches +i_G (x0 = 2·i_G·L_c/(i_G + i_h)), then the section
# is one plane: inner = -outer. The centre line keeps its height.
#
# About the inner edge (the inner carriageway edge before widening): the outer
# edge's rise against the inner edge is linear, 0 to 2w·i_h. Stage 1 (x < x0 =
# i_G/i_h·L_c): the outer side turns about the centre line, i_out = -i_G +
# 2·i_h·s, the inner keeps -i_G. Stage 2: one plane i = i_h·s about the inner
# edge, whose height stays; the centre line is the inner edge + w·i.
#
# About the median edges: outer -i_G -> +i_h, inner -i_G -> -i_h, both linear in
# s; the median edges keep their height.
#
# Shoulders: the outer shoulder follows the lanes over the whole run-off (raised
# from -i_J to -i_G at its start, linearly over the lead before it where there is
# one); the inner keeps -i_J until its lanes fall more steeply, then follows them.
#
# Widening b on the inner side over L from its start, k = x/L: proportional k·b,
# high-order parabola (4k³ - 3k⁴)·b. It moves the inner lane edge and all beyond.
#
# Joined reverse curves: one plane turning linearly from the first curve's full
# superelevation (at its YH) to the second's (at its HY), through level; about
# the centre line the centre keeps its height, about the inner edge the lower edge
# keeps its normal height.


class Side:
    def __init__(self, median=0.0, kerb=0.0, lanes=3.5, hard=0.0, earth=0.75, crown=2.0, shoulder=3.0):
        self.median, self.kerb, self.lanes, self.hard, self.earth = median, kerb, lanes, hard, earth
        self.crown, self.shoulder = crown / 100, shoulder / 100

    @property
    def w(self):
        return self.kerb + self.lanes + self.hard


class Curve:
    """A curve's superelevation and widening on the route's distances."""

    def __init__(self, name, turn, rate, entry, entry_length, exit_end, exit_length, axis, widening=0.0,
                 kind="比例", w_entry=None, w_entry_length=None, w_exit_end=None, w_exit_length=None):
        self.name, self.turn, self.rate, self.axis = name, turn, rate / 100, axis
        self.entry, self.entry_length = entry, entry_length
        self.exit_end, self.exit_length = exit_end, exit_length
        self.widening, self.kind = widening, kind
        self.w_entry = entry if w_entry is None else w_entry
        self.w_entry_length = entry_length if w_entry_length is None else w_entry_length
        self.w_exit_end = exit_end if w_exit_end is None else w_exit_end
        self.w_exit_length = exit_length if w_exit_length is None else w_exit_length

    @property
    def full_start(self):
        return self.entry + self.entry_length

    @property
    def full_end(self):
        return self.exit_end - self.exit_length


def widening_at(c, d):
    if c.widening <= 0 or d <= c.w_entry or d >= c.w_exit_end:
        return 0.0
    k = min(1.0, (d - c.w_entry) / c.w_entry_length, (c.w_exit_end - d) / c.w_exit_length)
    if c.kind == "比例":
        return k * c.widening
    return (4 * k ** 3 - 3 * k ** 4) * c.widening


def two_stage(axis, side, ih, s):
    """(outer rise, inner rise, lift of the centre line, stage) for a two-lane road."""
    g = side.crown
    if axis == "centre":
        out = -g + (g + ih) * s
        if s < 2 * g / (g + ih):
            return out, -g, 0.0, "双坡阶段"
        return out, -out, 0.0, "单坡阶段"
    if axis == "inner":
        if s < g / ih:
            return -g + 2 * ih * s, -g, 0.0, "双坡阶段"
        i = ih * s
        # The inner edge keeps its height: centre = (centre_normal - w·g) + w·i.
        return i, -i, side.w * (i - g), "单坡阶段"
    return -g + (g + ih) * s, -g - (ih - g) * s, 0.0, "超高过渡"


class Route:
    def __init__(self, name, side, level, lead, join, curves, joined, profile):
        self.name, self.side, self.level, self.lead = name, side, level, lead
        self.join, self.curves, self.joined, self.profile = join, curves, joined, profile

    def section(self, d):
        """{'left'|'right': (lane rise, shoulder rise, widening, base)}, stage, centre height."""
        sd = self.side
        g, jj = sd.crown, sd.shoulder
        h = self.profile(d)
        if self.level == "inner":
            centre_normal = h + sd.earth * jj + sd.w * g
        else:
            centre_normal = h
        rises = {"left": [-g, -jj], "right": [-g, -jj]}
        lift = 0.0
        stage = "正常路拱"
        inner = None
        for a, b in self.joined:
            if a.full_end <= d <= b.full_start:
                la, lb = a.turn * a.rate, b.turn * b.rate  # the left side's rise at full super
                left = la + (lb - la) * (d - a.full_end) / (b.full_start - a.full_end)
                high, low = ("left", "right") if left >= 0 else ("right", "left")
                m = abs(left)
                rises[high] = [m, m]
                rises[low] = [-m, min(-jj, -m)]
                inner = low if m > 1e-9 else "either"
                if a.axis == "inner":
                    lift = sd.w * (m - g)
                stage = "反向曲线过渡"
                break
        else:
            for c in self.curves:
                if c.rate <= 0:
                    continue
                if c.entry - self.lead <= d <= c.exit_end + self.lead:
                    inner = "right" if c.turn > 0 else "left"
                    outer = "left" if c.turn > 0 else "right"
                    if d < c.entry or d > c.exit_end:
                        x = d - (c.entry - self.lead) if d < c.entry else c.exit_end + self.lead - d
                        rises[outer][1] = -jj + (jj - g) * x / self.lead
                        stage = "提肩"
                        break
                    if d < c.full_start:
                        s = (d - c.entry) / c.entry_length
                    elif d > c.full_end:
                        s = (c.exit_end - d) / c.exit_length
                    else:
                        s = 1.0
                    ro, ri, lift, stage = two_stage(c.axis, sd, c.rate, s)
                    if s >= 1:
                        stage = "全超高"
                    rises[outer] = [ro, ro]
                    rises[inner] = [ri, min(-jj, ri)]
                    break
        widen = {"left": 0.0, "right": 0.0}
        for c in self.curves:
            widen["right" if c.turn > 0 else "left"] += widening_at(c, d)
            if inner is None and widening_at(c, d) > 0:
                inner = "right" if c.turn > 0 else "left"
        base = centre_normal + lift
        self.inner = inner
        return rises, widen, base, stage

    def points(self, d):
        """Break points per side from the centre outward: (name, |offset|, elevation)."""
        rises, widen, base, stage = self.section(d)
        sd = self.side
        out = {}
        for s in ("left", "right"):
            lane, shoulder = rises[s]
            pts = []
            off, z = sd.median, base
            if sd.median > 0:
                pts.append(("中央分隔带边缘", off, z))
            for width, rise, name in ((sd.kerb, lane, "路缘带边缘"), (sd.lanes + widen[s], lane, "行车道边缘"),
                                      (sd.hard, lane, "硬路肩边缘"), (sd.earth, shoulder, "路基边缘")):
                if width > 0:
                    off += width
                    z += width * rise
                    pts.append((name, off, z))
            out[s] = pts
        return out, base, rises, widen, stage

    def at(self, d, offset):
        """Elevation and program-sign crossfall at a signed offset inside the formation."""
        pts, base, rises, widen, _ = self.points(d)
        side = pts["left" if offset < 0 else "right"]
        a = abs(offset)
        prev_off, prev_z = 0.0, base
        if side[0][0] == "中央分隔带边缘":
            prev_off = side[0][1]
            if a <= prev_off:
                return base, 0.0
            side = side[1:]
        for name, off, z in side:
            if a <= off:
                t = (a - prev_off) / (off - prev_off)
                return prev_z + (z - prev_z) * t, (prev_z - z) / (off - prev_off) * 100
            prev_off, prev_z = off, z
        return None, None


# ---- Routes ----------------------------------------------------------------------------------


def jd_points(turns, legs):
    """JD points (x north, y east as the complex x + iy) from azimuths turned at each JD."""
    az = 0.0
    z = 0j
    pts = [z]
    for leg, turn in zip(legs, turns + [0]):
        z += leg * cmath.exp(1j * az * math.pi / 180)
        pts.append(z)
        az += turn
    return pts


def plan(curves, legs):
    """curves: (name, turn degrees, R, Ls); legs between BP, JDs and EP. A leg given as
    None is made so that `gap` metres of straight lie between the curves it joins."""
    turns = [t for _, t, _, _ in curves]
    trial = [l if l is not None else 5000.0 for l in legs]
    route = G.JdRoute(rows(curves, jd_points(turns, trial)), 0.0)
    fixed = []
    for i, l in enumerate(legs):
        if l is None:
            fixed.append(route.curves[i]["t2"] + route.curves[i + 1]["t1"] + l_gap[0])
        else:
            fixed.append(l)
    pts = jd_points(turns, fixed)
    return G.JdRoute(rows(curves, pts), 0.0), pts


l_gap = [0.0]


def rows(curves, pts):
    out = [dict(name="BP", point=pts[0], radius=0.0, ls1=0.0, ls2=0.0)]
    for (name, _, r, ls), p in zip(curves, pts[1:-1]):
        out.append(dict(name=name, point=p, radius=r, ls1=ls, ls2=ls))
    out.append(dict(name="EP", point=pts[-1], radius=0.0, ls1=0.0, ls2=0.0))
    return out


def keys_of(route):
    k = {}
    for kind, owner, d in route.keys:
        k[(kind, owner)] = d
    return k


def begin_end(keys, name):
    begin = keys.get(("ZH", name), keys.get(("ZY", name)))
    end = keys.get(("HZ", name), keys.get(("YZ", name)))
    return begin, end


def grade_profile(start, z0, grade):
    return lambda d: z0 + grade * (d - start)


def make_two_lane(name, axis, level, lead, rows_super):
    """The plan of route_t/route_e/route_c and its curves' super as the table gives."""
    l_gap[0] = 15.0 if axis == "inner" else 10.0
    if axis == "inner":
        spec = [("JD1", 30, 400, 80), ("JD2", -40, 300, 80), ("JD3", 25, 350, 70), ("JD4", -25, 320, 70)]
    else:
        spec = [("JD1", -30, 350, 70), ("JD2", 35, 250, 0), ("JD3", -25, 350, 70), ("JD4", 25, 320, 70)]
    r, pts = plan(spec, [600, 700, 600, None, 500])
    keys = keys_of(r)
    curves = []
    for (jd, turn, radius, ls), row in zip(spec, rows_super):
        begin, end = begin_end(keys, jd)
        lc = row.get("lc", ls)
        before = row.get("before", 0.0 if ls > 0 else lc)
        wl = row.get("wl", ls if ls > 0 else lc)
        # The widening is full on the whole circular curve: its transition ends at HY
        # (ZY where there is no transition) and starts at HZ (YZ) on the way out.
        curves.append(Curve(jd, 1 if turn > 0 else -1, row["rate"], begin - before, lc, end + before, lc, axis,
                            row.get("b", 0.0), row.get("kind", "比例"), begin + ls - wl, wl, end - ls + wl, wl))
    side = Side()
    return Route(name, side, level, lead, 20.0, curves, [(curves[2], curves[3])], grade_profile(0, 100.0, 0.012)), \
        spec, pts, rows_super


def route_t(level="inner", name="route_t"):
    # JD2: a run-off of 60 m on a transition of 80 m, starting 20 m after ZH (提前 -20).
    rows_super = [dict(rate=6, b=0.8, kind="比例"), dict(rate=8, b=1.0, kind="高次抛物线", lc=60, before=-20, wl=80),
                  dict(rate=5), dict(rate=6, b=0.6, kind="高次抛物线")]
    return make_two_lane(name, "inner", level, 0.0, rows_super)


def route_s():
    """route_t's curves given by their four stations (to the millimetre, as a 超高加宽表
    prints them): the run-offs where the stations say, the widening full from the
    full superelevation's start to its end, its transition before and after."""
    made = route_t("inner", "route_s")
    route, spec, pts, rows_super = made
    for c, row in zip(route.curves, rows_super):
        c.entry, full_start, full_end, c.exit_end = (round(v, 3) for v in (c.entry, c.full_start, c.full_end,
                                                                            c.exit_end))
        c.entry_length, c.exit_length = full_start - c.entry, c.exit_end - full_end
        wl = row.get("wl", c.entry_length)
        c.w_entry, c.w_entry_length = full_start - wl, wl
        c.w_exit_end, c.w_exit_length = full_end + wl, wl
        row["stations"] = (c.entry, full_start, full_end, c.exit_end)
    return made


def route_c(level="centre", name="route_c"):
    # JD2 has no transitions: its run-off and widening, 50 m, lie on the straight before ZY.
    rows_super = [dict(rate=4, b=0.6, kind="高次抛物线"), dict(rate=6, lc=50, b=0.8, kind="比例"), dict(rate=6),
                  dict(rate=5)]
    return make_two_lane(name, "centre", level, 10.0, rows_super)


def route_d():
    spec = [("JD1", 20, 1000, 150), ("JD2", -25, 800, 120)]
    r, pts = plan(spec, [700, 1200, 700])
    keys = keys_of(r)
    rows_super = [dict(rate=4), dict(rate=5, lc=170, b=0.5, kind="高次抛物线")]
    curves = []
    for (jd, turn, radius, ls), row in zip(spec, rows_super):
        begin, end = begin_end(keys, jd)
        lc = row.get("lc", ls)
        curves.append(Curve(jd, 1 if turn > 0 else -1, row["rate"], begin, lc, end, lc, "median", row.get("b", 0.0),
                            row.get("kind", "比例"), begin, ls, end, ls))
    side = Side(median=1.0, kerb=0.5, lanes=7.5, hard=3.25, earth=0.75)
    return Route("route_d", side, "median", 0.0, 0.0, curves, [], grade_profile(0, 50.0, -0.008)), spec, pts, \
        rows_super


AXIS_TEXT = {"inner": "绕内边线旋转", "centre": "绕中线旋转", "median": "绕中央分隔带边缘旋转"}
LEVEL_TEXT = {"inner": "路基内边缘", "centre": "中线", "median": "中央分隔带边缘"}


def write_route(folder, route, spec, pts, rows_super):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "交点.csv"), "w", encoding="utf-8", newline="") as f:
        f.write("交点号,X,Y,桩号,R,Ls1,Ls2\r\n")
        f.write("BP,%.6f,%.6f,0,0,0,0\r\n" % (pts[0].real, pts[0].imag))
        for (jd, _, radius, ls), p in zip(spec, pts[1:-1]):
            f.write("%s,%.6f,%.6f,,%g,%g,%g\r\n" % (jd, p.real, p.imag, radius, ls, ls))
        f.write("EP,%.6f,%.6f,,0,0,0\r\n" % (pts[-1].real, pts[-1].imag))
    # The profile: one grade line through two PVIs beyond the route's ends.
    with open(os.path.join(folder, "竖曲线.csv"), "w", encoding="utf-8", newline="") as f:
        f.write("桩号,高程,R\r\n0,%.6f,0\r\n6000,%.6f,0\r\n" % (route.profile(0), route.profile(6000)))
    s = route.side
    with open(os.path.join(folder, "标准横断面.csv"), "w", encoding="utf-8", newline="") as f:
        f.write("侧别,中央分隔带,路缘带,行车道,硬路肩,土路肩,路拱横坡,土路肩横坡,填方坡率,挖方坡率,"
                "设计高程位置,提肩长度,反向曲线连续过渡,超高渐变率,取整\r\n")
        for k, side in enumerate(("左", "右")):
            settings = "%s,%g,%g,1/250,5" % (LEVEL_TEXT[route.level], route.lead, route.join) if k == 0 else ",,,,"
            f.write("%s,%g,%g,%g,%g,%g,%g,%g,1:1.5,1:1,%s\r\n" % (side, s.median, s.kerb, s.lanes, s.hard, s.earth,
                                                               s.crown * 100, s.shoulder * 100, settings))
    if "stations" in rows_super[0]:
        with open(os.path.join(folder, "超高加宽.csv"), "w", encoding="utf-8", newline="") as f:
            f.write("交点号,超高横坡度,超高起点桩号,全超高起点桩号,全超高终点桩号,超高终点桩号,旋转轴,加宽值,"
                    "加宽过渡段长度,加宽过渡方式\r\n")
            for (jd, *_), c, row in zip(spec, route.curves, rows_super):
                f.write("%s,%g,%s,%s,%s,%s,%s\r\n" % (
                    jd, row["rate"], ",".join(k_station(v) for v in row["stations"]), AXIS_TEXT[c.axis],
                    "%g" % c.widening if c.widening else "", "%g" % row["wl"] if "wl" in row else "",
                    c.kind if c.widening else ""))
        return
    with open(os.path.join(folder, "超高加宽.csv"), "w", encoding="utf-8", newline="") as f:
        f.write("交点号,超高横坡度,超高缓和段长度,超高起点提前,旋转轴,加宽值,加宽过渡段长度,加宽过渡方式\r\n")
        for (jd, *_), c, row in zip(spec, route.curves, rows_super):
            f.write("%s,%g,%s,%s,%s,%s,%s,%s\r\n" % (
                jd, row["rate"], "%g" % row["lc"] if "lc" in row else "", "%g" % row["before"] if "before" in row else "",
                AXIS_TEXT[c.axis], "%g" % c.widening if c.widening else "", "%g" % row["wl"] if "wl" in row else "",
                c.kind if c.widening else ""))


# ---- Comparison -----------------------------------------------------------------------------


def k_station(d):
    km = int(d // 1000)
    return "K%d+%07.3f" % (km, d - 1000 * km)


def half_unit(text):
    return 0.5 * 10 ** -len(text.split(".")[1]) if "." in text else 0.5


def station_value(text):
    """K1+234.567 as metres."""
    t = text.lstrip("K")
    km, m = t.split("+")
    return int(km) * 1000 + float(m)


class Faults:
    def __init__(self):
        self.items = []
        self.largest = {}
        self.cells = 0

    def near(self, where, text, want, tol, key):
        self.cells += 1
        try:
            got = float(text)
        except ValueError:
            self.items.append("%s: %r, expected %.6f" % (where, text, want))
            return
        diff = abs(got - want)
        self.largest[key] = max(self.largest.get(key, 0.0), diff)
        if diff > tol + half_unit(text):
            self.items.append("%s: %s, expected %.6f (off by %.4g)" % (where, text, want, got - want))

    def same(self, where, got, want):
        self.cells += 1
        if got != want:
            self.items.append("%s: %r, expected %r" % (where, got, want))


def run(binary, args, stdin=""):
    p = subprocess.run([binary] + args, input=stdin.encode("utf-8"), capture_output=True, timeout=60)
    return p.returncode, p.stdout.decode("utf-8"), p.stderr.decode("utf-8")


def csv_output(binary, args, what, faults, stdin=""):
    """What a command writes, as its CSV header and rows; None, with a fault told
    as `what`, where the command fails."""
    status, out, err = run(binary, args, stdin)
    if status != 0:
        faults.items.append("%s: status %d: %s" % (what, status, err[:300]))
        return None
    table = list(csv.reader(io.StringIO(out)))
    return table[0], table[1:]


def discontinuities(route):
    """Where the outer shoulder is raised at once (no lead): expectations either side."""
    if route.lead > 0:
        return []
    out = []
    for c in route.curves:
        out += [c.entry, c.exit_end]
    return out


def check_design_table(binary, folder, route, faults):
    # Every 2.5 m and at each curve's stage boundaries and their quarter points.
    extra = []
    for c in route.curves:
        for base, length, sign in ((c.entry, c.entry_length, 1), (c.exit_end, c.exit_length, -1)):
            for s in (0.1, 0.25, 0.5, 0.75, 0.9):
                extra.append(base + sign * s * length)
            g, ih = route.side.crown, c.rate
            for s in ({"inner": g / ih, "centre": 2 * g / (g + ih), "median": g / (g + ih)}[c.axis],):
                extra.append(base + sign * (s * length + 0.01))
    extra = sorted(set(round(e, 3) for e in extra))
    args = ["formation", folder, "--interval", "2.5", "--extra", ",".join("%.3f" % e for e in extra)]
    output = csv_output(binary, args, "%s formation" % route.name, faults)
    if output is None:
        return 0
    header, body = output
    cuts = discontinuities(route)
    for row in body:
        cell = dict(zip(header, row))
        d = station_value(cell["桩号"])
        # A printed station within a millimetre of a step: the side the program took.
        near_cut = [c for c in cuts if abs(c - d) < 6e-4]
        candidates = [c for c in near_cut] if near_cut else [d]
        if near_cut:
            candidates = [near_cut[0] - 1e-7, near_cut[0] + 1e-7]
        best = None
        for dd in candidates:
            trial = Faults()
            compare_row(route, dd, cell, trial)
            if best is None or len(trial.items) < len(best.items):
                best = trial
        faults.items += ["%s %s" % (route.name, f) for f in best.items]
        faults.cells += best.cells
        for k, v in best.largest.items():
            faults.largest[k] = max(faults.largest.get(k, 0.0), v)
    return len(body)


def compare_row(route, d, cell, faults):
    pts, base, rises, widen, stage = route.points(d)
    where = cell["桩号"]
    faults.near(where + " 设计高程", cell["设计高程"], route.profile(d), LENGTH_TOLERANCE, "elevation")
    if route.inner != "either":
        faults.same(where + " 内侧", cell["内侧"], {"left": "左", "right": "右", None: ""}[route.inner])
    for s, text in (("left", "左"), ("right", "右")):
        # The header says the sign: positive falling away from the centre line.
        faults.near(where + " %s横坡" % text, cell["%s横坡(%%，向外下降为正)" % text], -rises[s][0] * 100,
                    CROSSFALL_TOLERANCE, "crossfall")
        for name, off, z in pts[s]:
            # The table's distances are widths from the centre line; the column names the side.
            faults.near(where + " " + text + name + "距离", cell[text + name + "距离"], off, LENGTH_TOLERANCE,
                        "offset")
            faults.near(where + " " + text + name + "高程", cell[text + name + "高程"], z, LENGTH_TOLERANCE,
                        "elevation")
    wid = max(widen.values())
    faults.near(where + " 加宽值", cell["加宽值"], wid, LENGTH_TOLERANCE, "offset")
    if wid > 1e-4:
        faults.same(where + " 加宽侧", cell["加宽侧"], "右" if widen["right"] > 0 else "左")
    centre = base if route.side.median == 0 else pts["left"][0][2]
    faults.near(where + " 中桩高程", cell["中桩高程"], centre, LENGTH_TOLERANCE, "elevation")
    if stage in ("双坡阶段", "单坡阶段", "全超高", "反向曲线过渡", "正常路拱"):
        faults.same(where + " 超高阶段", cell["超高阶段"], stage)


def check_at(binary, folder, route, faults):
    """`at` in the middle of every part of the section, both sides, every 7.5 m."""
    queries, expected = [], []
    d = 0.0
    end = route.curves[-1].exit_end + 60
    cuts = discontinuities(route)
    while d < end:
        if all(abs(d - c) > 1e-3 for c in cuts):
            pts, base, *_ = route.points(d)
            for s, sign in (("left", -1), ("right", 1)):
                prev = route.side.median
                for name, off, z in pts[s]:
                    if off - prev > 1e-3:
                        o = round(sign * (prev + off) / 2, 4)
                        queries.append("%.4f %.4f" % (d, o))
                        expected.append((d, o) + route.at(d, o))
                    prev = off
        d = round(d + 7.5, 4)
    output = csv_output(binary, ["at", folder], "%s at" % route.name, faults, "\n".join(queries) + "\n")
    if output is None:
        return 0
    header, body = output
    if len(body) != len(expected):
        faults.items.append("%s at: %d rows, expected %d" % (route.name, len(body), len(expected)))
    for row, (d, o, z, fall) in zip(body, expected):
        cell = dict(zip(header, row))
        where = "%s at %.4f %+.4f" % (route.name, d, o)
        faults.near(where + " z", cell["z"], z, LENGTH_TOLERANCE, "elevation")
        faults.near(where + " crossfall", cell["crossfall"], fall, CROSSFALL_TOLERANCE, "crossfall")
    return len(body)


def check_stakes(binary, folder, route, faults):
    """`stakes --edges`: a stake at every break point, named in its tag, with its
    signed offset and design elevation, every 10 m."""
    output = csv_output(
        binary, ["stakes", folder, "--interval", "10", "--edges"], "%s stakes" % route.name, faults)
    if output is None:
        return 0
    header, body = output
    cuts = discontinuities(route)
    seen = 0
    for row in body:
        cell = dict(zip(header, row))
        d = float(cell["station"])
        if any(abs(d - c) < 1e-3 for c in cuts):
            continue
        pts, base, *_ = route.points(d)
        offset = float(cell["offset"])
        where = "%s stakes %s" % (route.name, cell["name"])
        if cell["tag"] == "":
            faults.near(where + " z", cell["z"], base if route.side.median == 0 else pts["left"][0][2],
                        LENGTH_TOLERANCE, "elevation")
            continue
        side = pts["left" if offset < 0 else "right"]
        named = [(off, z) for name, off, z in side if name == cell["tag"]]
        if len(named) != 1:
            faults.items.append("%s: no break point %s on that side" % (where, cell["tag"]))
            continue
        seen += 1
        faults.near(where + " offset", cell["offset"], math.copysign(named[0][0], offset), LENGTH_TOLERANCE,
                    "offset")
        faults.near(where + " z", cell["z"], named[0][1], LENGTH_TOLERANCE, "elevation")
    # Every break point of both sides at every stake.
    stations = len([r for r in body if dict(zip(header, r))["tag"] == ""])
    per = len(route.points(0)[0]["left"]) + len(route.points(0)[0]["right"])
    if len([r for r in body if dict(zip(header, r))["tag"] != ""]) != stations * per:
        faults.items.append("%s stakes: %d edge stakes at %d stations, expected %d a station" % (
            route.name, len(body) - stations, stations, per))
    return seen


def check_curves(binary, folder, route, faults):
    """The per-curve check: the run-off a gradient of 1/250 needs, the level outer
    side and the critical section."""
    output = csv_output(binary, ["formation", folder, "--curves"], "%s --curves" % route.name, faults)
    if output is None:
        return
    header, body = output
    sd = route.side
    g = sd.crown
    for c, row in zip(route.curves, body):
        cell = dict(zip(header, row))
        where = "%s --curves %s" % (route.name, c.name)
        faults.same(where + " 内侧", cell["内侧"], "右" if c.turn > 0 else "左")
        # B' and Δi: the inner edge turns both carriageways by i_h; the centre line
        # and the median edge the outer carriageway by i_G + i_h.
        width, change = (2 * sd.w, c.rate) if c.axis == "inner" else (sd.w, g + c.rate)
        needed = width * change * 250
        faults.near(where + " 渐变率所需长度", cell["渐变率所需长度"], needed, 1e-6, "length")
        faults.near(where + " 取整", cell["取整"], math.ceil(needed / 5 - 1e-9) * 5, 1e-6, "length")
        level = {"inner": g / (2 * c.rate), "centre": g / (g + c.rate), "median": g / (g + c.rate)}[c.axis]
        critical = {"inner": g / c.rate, "centre": 2 * g / (g + c.rate)}.get(c.axis)
        for text, s, entry in (("外侧横坡为0(入)", level, True), ("临界断面(入)", critical, True),
                               ("外侧横坡为0(出)", level, False), ("临界断面(出)", critical, False)):
            # A joined reverse pair is one plane from the first's full superelevation to
            # the second's: level where the left side's rise, linear from ta to tb, is 0,
            # and no critical section.
            pair = [(a, b) for a, b in route.joined if (b is c if entry else a is c)]
            if pair:
                a, b = pair[0]
                ta, tb = a.turn * a.rate, b.turn * b.rate
                want = a.full_end + ta / (ta - tb) * (b.full_start - a.full_end)
                if text.startswith("临界断面"):
                    faults.same(where + " " + text, cell[text], "")
                else:
                    faults.near(where + " " + text, str(station_value(cell[text])), want, 1e-3, "station")
                continue
            if s is None:
                faults.same(where + " " + text, cell[text], "")
                continue
            want = c.entry + s * c.entry_length if entry else c.exit_end - s * c.exit_length
            faults.near(where + " " + text, str(station_value(cell[text])), want, 1e-3, "station")


# ---- Crossfalls from a station-and-crossfall table -------------------------------------


def check_sections(binary, folder, faults):
    """A straight road with cross-section rows (a run-off typed by hand, two rows
    0.4 mm apart, a change of width): `at`'s elevation gives the crossfall, against
    linear interpolation between the rows, held after the last."""
    os.makedirs(folder, exist_ok=True)
    rows = [(0.0, 7.5, 2.0, 7.5, 2.0), (100.0, 7.5, 2.0, 7.5, 2.0), (140.0, 7.5, 0.0, 7.5, 2.0),
            (180.0, 7.5, -2.0, 7.5, 2.0), (220.0, 7.5, -4.0, 8.1, 4.0), (220.0004, 7.5, -6.0, 8.1, 6.0),
            (300.0, 7.5, -6.0, 8.1, 6.0), (380.0, 7.5, 2.0, 7.5, 2.0)]
    with open(os.path.join(folder, "交点.csv"), "w", encoding="utf-8", newline="") as f:
        f.write("交点号,X,Y,桩号,R,Ls1,Ls2\r\nBP,0,0,0,0,0,0\r\nEP,600,0,,0,0,0\r\n")
    with open(os.path.join(folder, "竖曲线.csv"), "w", encoding="utf-8", newline="") as f:
        f.write("桩号,高程,R\r\n0,100,0\r\n600,106,0\r\n")
    with open(os.path.join(folder, "横断面.csv"), "w", encoding="utf-8", newline="") as f:
        f.write("桩号,左宽,左横坡,右宽,右横坡\r\n")
        for r in rows:
            f.write("K0+%08.4f,%g,%g%%,%g,%g%%\r\n" % r)

    def expected(d):
        for a, b in zip(rows, rows[1:]):
            if a[0] <= d < b[0]:
                t = (d - a[0]) / (b[0] - a[0])
                return [a[k] + (b[k] - a[k]) * t for k in range(1, 5)]
        return list(rows[-1][1:])

    stations = [i * 3.7 for i in range(110)] + [220.0, 220.0002, 220.0004, 219.9999]
    queries, want = [], []
    for d in stations:
        lw, lc, rw, rc = expected(d)
        # Inside the side and at its edge (the width cut to the 0.1 mm written).
        edge_l, edge_r = math.floor(lw * 1e4 + 1e-6) / 1e4, math.floor(rw * 1e4 + 1e-6) / 1e4
        for o, width, fall in ((-0.6 * lw, lw, lc), (-edge_l, lw, lc), (0.45 * rw, rw, rc), (edge_r, rw, rc)):
            queries.append("%.4f %.4f" % (d, o))
            want.append((d, o, fall))
    output = csv_output(binary, ["at", folder], "sections at", faults, "\n".join(queries) + "\n")
    if output is None:
        return 0
    header, body = output
    for row, (d, o, fall) in zip(body, want):
        cell = dict(zip(header, row))
        profile = 100 + 0.01 * d
        # The crossfall from the printed elevation: (profile - z)/|offset|·100, whose
        # rounding (0.05 mm) is 0.05e-3/|o|·100 percent.
        if not cell.get("z"):
            faults.items.append("sections at %.4f %+.4f: no elevation" % (d, o))
            continue
        z = float(cell["z"])
        got = (profile - z) / abs(o) * 100
        faults.cells += 1
        tol = (LENGTH_TOLERANCE + 0.5e-4) / abs(o) * 100
        faults.largest["crossfall"] = max(faults.largest.get("crossfall", 0.0), abs(got - fall))
        if abs(got - fall) > tol:
            faults.items.append("sections at %.4f %+.4f: crossfall %.4f %%, expected %.4f %%" % (d, o, got, fall))
    if len(body) != len(want):
        faults.items.append("sections at: %d rows, expected %d" % (len(body), len(want)))
    return len(body)


def check(binary):
    faults = Faults()
    counts = []
    with tempfile.TemporaryDirectory() as tmp:
        for made in (route_t(), route_t("centre", "route_e"), route_s(), route_c(), route_c("inner", "route_f"),
                     route_d()):
            route = made[0]
            folder = os.path.join(tmp, route.name)
            write_route(folder, *made)
            n = check_design_table(binary, folder, route, faults)
            m = check_at(binary, folder, route, faults)
            k = check_stakes(binary, folder, route, faults)
            check_curves(binary, folder, route, faults)
            counts.append("%s: %d stations, %d points, %d edge stakes" % (route.name, n, m, k))
        counts.append("sections: %d points" % check_sections(binary, os.path.join(tmp, "sections"), faults))
    for c in counts:
        print(c)
    print("%d values compared; largest differences: %s" % (
        faults.cells, ", ".join("%s %.3g" % kv for kv in sorted(faults.largest.items()))))
    shown = len(faults.items) if os.environ.get("CHECK_FORMATION_ALL") else 200
    for f in faults.items[:shown]:
        print("DIFFERENCE", f)
    if len(faults.items) > shown:
        print("... %d differences in all" % len(faults.items))
    return 1 if faults.items else 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2]))
    print(__doc__)
    sys.exit(2)
