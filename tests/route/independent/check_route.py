#!/usr/bin/python3
"""End-to-end check of cheheng-route against an independent computation.

The routes here are laid out as designers' tables give them (a JD table of eight
JDs with symmetric, asymmetric and one-sided transitions, a curve without
transitions, a reverse curve with no straight between, a 2 km straight, a curve of
160 degrees, a 长链 and a 短链; element tables with ovoid elements and both
turning senses; a profile with crest and sag parabolas and circles; a
cross-section with superelevation run-off; published tables), written as a Chinese
spreadsheet saves CSV (GBK or UTF-8 with a byte order mark, CR LF, headers in
their own order, K-notation and DMS cells). Every expected value is computed by
geometry.py, which shares no code and no method with the program.

  check_route.py generate   writes cases/ (tables, query rows, expected outputs)
  check_route.py check BIN  runs BIN (cheheng-route) on every case in cases/ and
                            compares within the tolerances below; exit status 1
                            on any difference
  check_route.py selftest   measures geometry.py against published values, the
                            Fresnel series in 50-digit decimals and adaptive Simpson

Tolerances: lengths, coordinates, stations, offsets and elevations 0.1 mm,
azimuths and deflections 1e-6 degree, each plus half a unit of the last digit the
program prints (4 decimals of metres, 6 of degrees, 2 of arc seconds in DMS).
Published values are held to the digits they are printed with.

Standard library only (Debian's /usr/bin/python3).
"""

import cmath
import json
import math
import os
import re
import subprocess
import sys
from decimal import Decimal, getcontext

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import geometry as G  # noqa: E402
import landxml_cases  # noqa: E402

CASES = os.path.join(HERE, "cases")
DEG = G.DEG

LENGTH_TOLERANCE = 1e-4
ANGLE_TOLERANCE = 1e-6


# ---- Text of cells ------------------------------------------------------------------


def k_station(value, decimals=3):
    """K-notation as designers print it: K3+120.500."""
    v = round(value, decimals)
    sign = "-" if v < 0 else "+"
    v = abs(v)
    km = int(v // 1000)
    m = v - 1000 * km
    if round(m, decimals) >= 1000:
        km, m = km + 1, 0.0
    width = 4 + decimals if decimals > 0 else 3
    return "K%d%s%0*.*f" % (km, sign, width, decimals, m)


def dms(degrees, decimals=2):
    """30°15′23.50″, total seconds rounded first."""
    sign = "-" if degrees < 0 else ""
    total = round(abs(degrees) * 3600, decimals)
    d = int(total // 3600)
    rest = total - 3600 * d
    m = int(rest // 60)
    s = rest - 60 * m
    return "%s%d°%02d′%0*.*f″" % (sign, d, m, 3 + decimals, decimals, s)


def packed_dms(degrees, decimals=1):
    """度.分秒: 30.15235 for 30°15′23.5″."""
    total = round(degrees * 3600, decimals)
    d = int(total // 3600)
    rest = total - 3600 * d
    m = int(rest // 60)
    s = rest - 60 * m
    digits = ("%0*.*f" % (3 + decimals, decimals, s)).replace(".", "")
    return "%d.%02d%s" % (d, m, digits)


def swap_digits(text, before_point=3):
    """The text with two neighbouring digits swapped, the first differing pair from
    `before_point` places before the decimal point on: a typing error."""
    k = text.index(".") - before_point
    while text[k] == text[k + 1] or not (text[k].isdigit() and text[k + 1].isdigit()):
        k += 1
    return text[:k] + text[k + 1] + text[k] + text[k + 2:]


def mm(v):
    return "%.3f" % v


def write_csv(path, rows, encoding, bom=False, crlf=True):
    def cell(c):
        c = str(c)
        return '"' + c.replace('"', '""') + '"' if ("," in c or '"' in c) else c

    text = ("\r\n" if crlf else "\n").join(",".join(cell(c) for c in r) for r in rows) + ("\r\n" if crlf else "\n")
    data = text.encode(encoding)
    if bom:
        data = b"\xef\xbb\xbf" + data
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


# ---- The routes ---------------------------------------------------------------------


def synthetic_tangents(alpha_deg, radius, ls1, ls2):
    """T1, T2 of a curve by its deflection alone (the JD at the origin)."""
    u1 = 1 + 0j
    u2 = cmath.exp(1j * alpha_deg * DEG)
    c = G.jd_curve(-100 * u1, 0j, 100 * u2, radius, ls1, ls2)
    return c["t1"], c["t2"]


def design_jd_route():
    """Route A: BP, JD1 ... JD8, EP, laid out by azimuths and legs, the coordinates
    then rounded to the millimetre as a table prints them."""
    # name, deflection (degrees, right positive), R, Ls1, Ls2; the straight before
    # each JD (and EP) in straight_before, 0 for the reverse curve.
    jds = [
        ("JD1", 25.4, 800, 120, 120),
        ("JD2", -40.25, 600, 150, 100),
        ("JD3", 8.1, 1500, 0, 0),
        ("JD4", -30.6, 500, 80, 80),  # reverse curve: no straight between JD3 and JD4
        ("JD5", 160.3, 120, 60, 60),  # the hairpin
        ("JD6", -35.2, 400, 0, 100),  # a transition on one side only
        ("JD7", 95.5, 150, 150, 150),  # Ls/R = 1, where the series is centimetres off
        ("JD8", 20.3, 1000, 200, 120),
    ]
    straight_before = {"JD1": 1100.0, "JD2": 600.0, "JD3": 900.0, "JD4": 0.0, "JD5": 2000.0,
                       "JD6": 300.0, "JD7": 250.0, "JD8": 400.0, "EP": 500.0}
    bp = complex(3381245.372, 512836.114)
    az = 32.125 * DEG
    points = [("BP", bp)]
    prev_t2 = 0.0
    z = bp
    for name, alpha, radius, ls1, ls2 in jds:
        t1, t2 = synthetic_tangents(alpha, radius, ls1, ls2)
        leg = prev_t2 + straight_before[name] + t1 + (0.0002 if straight_before[name] == 0 else 0)
        z = z + leg * cmath.exp(1j * az)
        points.append((name, z))
        az += alpha * DEG
        prev_t2 = t2
    z = z + (prev_t2 + straight_before["EP"]) * cmath.exp(1j * az)
    points.append(("EP", z))

    def rounded(p):
        return complex(round(p.real, 3), round(p.imag, 3))

    curve_of = {name: (radius, ls1, ls2) for name, _, radius, ls1, ls2 in jds}

    def table(pts):
        rows = []
        for name, p in pts:
            radius, ls1, ls2 = curve_of.get(name, (0, 0, 0))
            rows.append(dict(name=name, point=p, radius=radius, ls1=ls1, ls2=ls2))
        return rows

    pts = [(n, rounded(p)) for n, p in points]
    # Rounding moves the reverse curve's straight by up to a millimetre: nudge JD4
    # by a millimetre until it is 0.000 as printed and not negative.
    i4 = [n for n, _ in pts].index("JD4")
    best = None
    for dx in (0, -0.001, 0.001, -0.002, 0.002):
        for dy in (0, -0.001, 0.001, -0.002, 0.002):
            trial = list(pts)
            trial[i4] = ("JD4", pts[i4][1] + complex(dx, dy))
            try:
                r = G.JdRoute(table(trial), 0.0)
            except ValueError:
                continue
            s = r.straights[i4]
            if 0 <= s < 0.0004 and (best is None or s < best[0]):
                best = (s, trial)
    assert best is not None
    return table(best[1])


def jd_route_a():
    rows = design_jd_route()
    start = 1200.0
    # Geometry without equations first, to place the equations on straights.
    plain = G.JdRoute(rows, start)
    key = {(n, o): d for n, o, d in plain.keys}
    # 长链 on the straight between JD2 and JD3, 短链 on the 2 km straight.
    long_back = math.floor((key[("HZ", "JD2")] + 250) / 10) * 10
    long_ahead = long_back - 64.318
    # The short chain's back station is shown in zone 2: internal distance
    # d = long_back + (value - long_ahead).
    d_short = key[("HZ", "JD4")] + 700
    short_back = math.floor((long_ahead + (d_short - long_back)) / 10) * 10 + 0.0
    short_ahead = short_back + 27.5
    equations = [(long_back, round(long_ahead, 3)), (short_back, short_ahead)]
    stations = G.Stations(start, equations)
    return dict(rows=rows, route=plain, stations=stations, equations=equations, start=start)


def element_route_b():
    """Route B: an element table, both senses, ovoids both ways, an S without a
    straight, a 2 km straight, a sharp loop."""
    first = dict(point=complex(2815193.253, 408261.305), azimuth=57 + 12 / 60 + 33.4 / 3600)  # 57°12′33.4″
    rows = [
        dict(length=350.5, r0=None, r1=None, turn=0),
        dict(length=120.0, r0=None, r1=500.0, turn=1),
        dict(length=260.37, r0=500.0, r1=500.0, turn=1),
        dict(length=90.0, r0=500.0, r1=250.0, turn=1),  # ovoid, sharpening
        dict(length=140.0, r0=250.0, r1=250.0, turn=1),
        dict(length=100.0, r0=250.0, r1=None, turn=1),
        dict(length=110.0, r0=None, r1=300.0, turn=-1),  # S: no straight between
        dict(length=420.0, r0=300.0, r1=300.0, turn=-1),
        dict(length=75.0, r0=300.0, r1=900.0, turn=-1),  # ovoid, easing
        dict(length=200.0, r0=900.0, r1=900.0, turn=-1),
        dict(length=150.0, r0=900.0, r1=None, turn=-1),
        dict(length=2000.0, r0=None, r1=None, turn=0),
        dict(length=60.0, r0=None, r1=60.0, turn=1),
        dict(length=150.0, r0=60.0, r1=60.0, turn=1),
        dict(length=60.0, r0=60.0, r1=None, turn=1),
        dict(length=300.0, r0=None, r1=None, turn=0),
    ]
    start = 0.0
    plan = G.element_route(first, rows, start)
    return dict(first=first, rows=rows, plan=plan, start=start, stations=G.Stations(start, []))


def published_elements():
    first = dict(point=complex(39351.594, 72418.7097), azimuth=257.8746719)
    rows = [
        dict(length=1552.052, r0=None, r1=None, turn=0),
        dict(length=200.0, r0=None, r1=1800.0, turn=1),
        dict(length=1148.361, r0=1800.0, r1=1800.0, turn=1),
        dict(length=200.0, r0=1800.0, r1=None, turn=1),
    ]
    given = [(7000, 39351.594, 72418.7097, 257.8746719), (8552.052, 39025.584, 70901.283, 257.8746719),
             (8752.052, 38987.2071, 70705.0275, 261.0577708), (9900.413, 39170.3263, 69590.9925, 297.6112367)]
    own = [(station, complex(x, y), azimuth) for station, x, y, azimuth in given]
    return dict(first=first, rows=rows, plan=G.element_route(first, rows, 7000.0, own), given=given,
                stations=G.Stations(7000.0, []))


# ---- Profile and cross-section of route A ------------------------------------------------


def profile_a(a):
    """PVIs as a 竖曲线表 gives them: shown stations, elevations, R, the kind."""
    st = a["stations"]
    route = a["route"]
    bp_value = a["start"]
    ep_shown, _ = st.shown(route.plan.end, 3)
    # (shown value, zone, elevation, R, kind)
    pvis = [
        (bp_value, 0, 412.356, 0, "parabola"),
        (2150.0, 0, 431.606, 18000, "parabola"),  # crest
        (3050.0, 0, 418.106, 9000, "parabola"),  # sag
        (None, 0, 426.5, 25000, "circle"),  # crest circle, placed below
        (None, 0, 404.9, 7000, "circle"),  # sag circle
        (None, 0, 418.2, 12000, "parabola"),  # crest after the 短链
        (round(ep_shown, 3), 0, 399.871, 0, "parabola"),
    ]
    # Place the rest by internal distance and show them: the circle across the 长链's
    # repeated stations is given with its zone.
    long_back, long_ahead = a["equations"][0]
    d_long = st.eq[0][2]
    d_short = st.eq[1][2]
    d3 = d_long + 20  # inside the repeated stretch (64.318 m)
    d4 = (d_long + d_short) / 2 + 300
    d5 = d_short + 1200
    out = []
    for i, (value, zone, z, radius, kind) in enumerate(pvis):
        if value is None:
            d = {3: d3, 4: d4, 5: d5}[i]
            value, zone = st.shown(round(d, 0), 3)
            value = round(value, 3)
        out.append((value, zone, z, radius, kind))
    pr = G.Profile([(st.distance(v, zn), z, r, kind) for v, zn, z, r, kind in out])
    # No two curves may overlap.
    for c1, c2 in zip(pr.curves, pr.curves[1:]):
        assert c1["end"] < c2["start"], (c1["d"], c2["d"])
    assert pr.curves[0]["start"] > pr.pvis[0][0] and pr.curves[-1]["end"] < pr.pvis[-1][0]
    return out, pr


def sections_a(a):
    """Crown 2 % both sides; superelevation run over the transitions of JD1 (right,
    6 %), JD2 (left, 6 %) with widening on the inside, back to the crown."""
    key = {(n, o): d for n, o, d in a["route"].keys}
    st = a["stations"]
    rows = []

    def row(d, lw, lc, rw, rc):
        rows.append((d, lw, lc, rw, rc))

    row(a["start"], 12.25, 2, 12.25, 2)
    zh, hy, yh, hz = key[("ZH", "JD1")], key[("HY", "JD1")], key[("YH", "JD1")], key[("HZ", "JD1")]
    row(zh, 12.25, 2, 12.25, 2)
    row(zh + 40, 12.25, 0, 12.55, 2)
    row(hy, 12.25, -6, 13.15, 6)
    row(yh, 12.25, -6, 13.15, 6)
    row(hz, 12.25, 2, 12.25, 2)
    zh, hy, yh, hz = key[("ZH", "JD2")], key[("HY", "JD2")], key[("YH", "JD2")], key[("HZ", "JD2")]
    row(zh, 12.25, 2, 12.25, 2)
    row(hy, 13.0, 6, 12.25, -6)
    row(yh, 13.0, 6, 12.25, -6)
    row(hz, 12.25, 2, 12.25, 2)
    # The table gives stations to the millimetre: the row is where its station says.
    table = []
    for d, lw, lc, rw, rc in rows:
        value, zone = st.shown(d, 3)
        table.append((round(value, 3), zone, lw, lc, rw, rc))
    model = G.Sections([(st.distance(v, zn), lw, lc, rw, rc) for v, zn, lw, lc, rw, rc in table])
    return table, model


# ---- Expected outputs -----------------------------------------------------------------------


def fmt(v, decimals=8):
    return "%.*f" % (decimals, v)


def station_cell(stations, d):
    value, zone = stations.shown(d, 4)
    return fmt(value) + ("#%d" % zone if zone else "")


def radius_cell(k):
    return "" if k == 0 else fmt(1 / abs(k))


def az_deg(theta):
    return (theta / DEG) % 360.0


def design_z(profile, sections, d, offset):
    if profile is None:
        return None
    zc = profile.elevation(d)
    if zc is None:
        return None
    if offset == 0:
        return zc
    if sections is None:
        return None
    drop = sections.drop(d, offset)
    return None if drop is None else zc - drop


def zcell(v):
    return "" if v is None else fmt(v)


def info_expected(plan, stations, keys, curves=None, profile=None):
    out = []
    if curves is not None:
        out.append("jd,x,y,station,deflection,radius,ls1,ls2,t1,t2,length,external,correction")
        for name, point, d, c in curves:
            if c is None:
                out.append(",".join([name, fmt(point.real), fmt(point.imag), station_cell(stations, d)] +
                                    ["<any>"] + [fmt(0)] * 8))
                continue
            out.append(",".join([name, fmt(point.real), fmt(point.imag), station_cell(stations, d),
                                 fmt(c["alpha"] / DEG, 9), fmt(c["radius"]), fmt(c["ls1"]), fmt(c["ls2"]),
                                 fmt(c["t1"]), fmt(c["t2"]), fmt(c["length"]), fmt(c["external"]),
                                 fmt(c["correction"])]))
        out.append("")
    out.append("element,kind,start_station,end_station,length,x,y,azimuth,start_radius,end_radius,turn")
    for i, e in enumerate(plan.elements):
        turn = e.k0 + e.k1
        out.append(",".join([str(i + 1), e.kind(), station_cell(stations, e.start), station_cell(stations, e.end),
                             fmt(e.length), fmt(e.z0.real), fmt(e.z0.imag), fmt(az_deg(e.theta0), 9),
                             radius_cell(e.k0), radius_cell(e.k1), "右" if turn > 0 else ("左" if turn < 0 else "")]))
    out.append("")
    out.append("point,owner,station,x,y,azimuth")
    for name, owner, d in keys:
        z, theta, _ = plan.pose(d)
        out.append(",".join([name, owner, station_cell(stations, d), fmt(z.real), fmt(z.imag),
                             fmt(az_deg(theta), 9)]))
    if profile is not None:
        if profile.curves:
            out.append("")
            out.append("pvi,kind,station,elevation,radius,grade_in_percent,grade_out_percent,tangent,external,"
                       "start_station,start_z,end_station,end_z")
            for c in profile.curves:
                out.append(",".join(["变坡点%d" % c["index"], c["kind"], station_cell(stations, c["d"]),
                                     fmt(c["z"]), fmt(c["radius"]), fmt(c["g1"] * 100), fmt(c["g2"] * 100),
                                     fmt(c["tangent"]), fmt(c["external"]), station_cell(stations, c["start"]),
                                     fmt(c["start_z"]), station_cell(stations, c["end"]), fmt(c["end_z"])]))
        out.append("")
        out.append("point,owner,station,z")
        n = len(profile.pvis)
        by_index = {c["index"]: c for c in profile.curves}
        for i, (d, z, _, _) in enumerate(profile.pvis):
            if i == 0:
                out.append(",".join(["起点", "", station_cell(stations, d), fmt(z)]))
            elif i == n - 1:
                out.append(",".join(["终点", "", station_cell(stations, d), fmt(z)]))
            elif i not in by_index:
                out.append(",".join(["变坡点", "变坡点%d" % i, station_cell(stations, d), fmt(z)]))
            else:
                c = by_index[i]
                owner = "变坡点%d" % i
                out.append(",".join(["竖曲线起点", owner, station_cell(stations, c["start"]), fmt(c["start_z"])]))
                out.append(",".join(["变坡点", owner, station_cell(stations, d), fmt(profile.elevation(d))]))
                out.append(",".join(["竖曲线终点", owner, station_cell(stations, c["end"]), fmt(c["end_z"])]))
    return "\n".join(out) + "\n"


def at_row(plan, stations, d, offset, skew, profile, sections):
    p, theta = plan.point(d, offset, skew)
    if skew == 90 or offset == 0:
        z = design_z(profile, sections, d, offset)
    else:
        # A skewed point takes the elevation of its own foot, the one nearest the
        # station it was set out from along the skew.
        z = None
        if profile is not None:
            guess = d + offset * math.cos(skew * DEG)
            feet = plan.feet(p, 90, abs(offset) + 1)
            if feet:
                s, o, _ = min(feet, key=lambda f: abs(f[0] - guess))
                z = design_z(profile, sections, s, o)
    return ",".join([station_cell(stations, d), fmt(offset), fmt(p.real), fmt(p.imag), fmt(az_deg(theta), 9),
                     zcell(z)])


def near_feet(plan, p, reach=1000.0):
    """The feet of p, leaving out those on the far side of a bend: where the square
    from the centre line passes the centre of curvature before it reaches the point
    (offset times signed curvature above 1), the centre line is farthest from the
    point, not nearest, and no surveyor reads that as the point's station."""
    return [f for f in plan.feet(p, 90, reach) if not (f[1] * f[2] > 1)]


def locate_rows(plan, stations, name, p, z, profile, sections, every=False):
    """The expected rows of one surveyed point: its nearest foot (or every foot that
    is not on the far side of a bend, where the square passes the centre of
    curvature before reaching the point)."""
    feet = near_feet(plan, p)
    if not feet:
        return None
    rows = []
    for s, o, _ in (feet if every else feet[:1]):
        zd = design_z(profile, sections, s, o)
        dz = None if (zd is None or z is None) else z - zd
        rows.append(",".join([name, fmt(p.real), fmt(p.imag), station_cell(stations, s), fmt(o), zcell(zd),
                              zcell(dz)]))
    return rows, feet


# ---- Writing the cases -------------------------------------------------------------------------


class Cases:
    def __init__(self):
        self.list = []

    def add(self, name, args, stdin_lines, expected, status=0, stderr=(), stderr_lines=None, note="",
            windows=False, stderr_count=None):
        """`windows`: the query rows as a spreadsheet on Windows saves them, UTF-8
        with a byte order mark and CR LF."""
        if stdin_lines is not None:
            with open(os.path.join(CASES, name + ".in"), "w", encoding="utf-8-sig" if windows else "utf-8",
                      newline="") as f:
                f.write("".join(line + ("\r\n" if windows else "\n") for line in stdin_lines))
        if expected is not None:
            with open(os.path.join(CASES, name + ".expected"), "w", encoding="utf-8", newline="") as f:
                f.write(expected)
        self.list.append(dict(name=name, args=args, stdin=(name + ".in") if stdin_lines is not None else None,
                              expected=(name + ".expected") if expected is not None else None, status=status,
                              stderr=list(stderr), stderr_lines=stderr_lines, stderr_count=stderr_count,
                              note=note))


def generate():
    os.makedirs(CASES, exist_ok=True)
    for f in os.listdir(CASES):
        os.remove(os.path.join(CASES, f))
    cases = Cases()
    gen_route_a(cases)
    gen_route_b(cases)
    gen_route_c(cases)
    gen_published(cases)
    gen_refusals(cases)
    landxml_cases.gen_landxml(cases, CASES, at_row)
    landxml_cases.gen_dialects(cases, CASES, at_row)
    landxml_cases.gen_long_and_equations(cases, CASES, at_row)
    landxml_cases.gen_profile_edges(cases, CASES, at_row)
    landxml_cases.gen_locate_joints(cases, locate_rows)
    with open(os.path.join(CASES, "cases.json"), "w", encoding="utf-8", newline="\n") as f:
        json.dump(cases.list, f, ensure_ascii=False, indent=1)
        f.write("\n")
    print("wrote %d cases to %s" % (len(cases.list), CASES))


def write_jd_a(path, a, encoding, given_stations=True, override=None, station_override=None):
    """A 直线、曲线及转角表 as exported: extra columns a reader must pass over, the
    columns in the export's own order, K-notation stations."""
    st = a["stations"]
    r = a["route"]
    header = ["交点号", "交点桩号", "X（N）", "Y（E）", "转角值", "半径(m)", "第一缓和曲线长度", "第二缓和曲线长度",
              "切线长度T1", "切线长度T2", "曲线长度", "外距", "校正值"]
    rows = [header]
    for i, row in enumerate(a["rows"]):
        x, y = row["point"].real, row["point"].imag
        if override and row["name"] in override:
            x, y = override[row["name"]]
        value, zone = st.shown(r.jd_distance[i], 3)
        station = k_station(value) if (given_stations or i == 0) else ""
        if station_override and row["name"] in station_override:
            station = station_override[row["name"]]
        c = r.curves.get(i)
        if c:
            turn = ("右" if c["alpha"] > 0 else "左") + dms(abs(c["alpha"]) / DEG, 1)
            extra = [turn, mm(c["radius"]), mm(c["ls1"]), mm(c["ls2"]), mm(c["t1"]), mm(c["t2"]),
                     mm(c["length"]), mm(c["external"]), mm(c["correction"])]
        else:
            extra = [""] * 9
        rows.append([row["name"], station, mm(x), mm(y)] + extra)
    write_csv(path, rows, encoding)


def gen_route_a(cases):
    a = jd_route_a()
    st, r, plan = a["stations"], a["route"], a["route"].plan
    base = "route_a"
    write_jd_a(os.path.join(CASES, base + "_jd_gbk.csv"), a, "gbk")
    write_csv(os.path.join(CASES, base + "_equations.csv"),
              [["断后桩号", "断前桩号"]] + [[k_station(ah), k_station(bk)] for bk, ah in a["equations"]],
              "utf-8", bom=True)
    pvis, profile = profile_a(a)
    prow = [["变坡点桩号", "竖曲线半径", "变坡点高程(m)", "竖曲线类型"]]
    for value, zone, z, radius, kind in pvis:
        prow.append([k_station(value) + ("#%d" % zone if zone else ""), "" if radius == 0 else str(radius),
                     mm(z), "圆" if kind == "circle" else ("抛物线" if radius else "")])
    write_csv(os.path.join(CASES, base + "_profile_gbk.csv"), prow, "gbk")
    table, sections = sections_a(a)
    srow = [["桩号", "左幅宽", "左横坡(%)", "右幅宽", "右横坡(%)"]]
    for value, zone, lw, lc, rw, rc in table:
        srow.append([k_station(value) + ("#%d" % zone if zone else ""), "%.2f" % lw, "%g%%" % lc, "%.2f" % rw,
                     "%g%%" % rc])
    write_csv(os.path.join(CASES, base + "_sections.csv"), srow, "utf-8", bom=False, crlf=False)

    args = ["--jd", base + "_jd_gbk.csv", "--equations", base + "_equations.csv", "--profile",
            base + "_profile_gbk.csv", "--sections", base + "_sections.csv"]
    curves = []
    for i, row in enumerate(a["rows"][1:-1], start=1):
        curves.append((row["name"], row["point"], r.jd_distance[i], r.curves.get(i)))
    cases.add("a_info", ["info"] + args, None, info_expected(plan, st, r.keys, curves, profile),
              note="route A: curve elements, elements, key points, profile")

    # Stakes: every key point, then every 20 m of shown station in every zone, with
    # offsets across the formation and beyond it, some skewed. A station that two
    # zones hold is typed with its zone.
    lines, expected = [], []
    for name, owner, d in r.keys:
        value, zone = st.shown(d, 4)
        value = round(value, 4)
        if not zone and len(st.readings(value)) > 1:
            zone = 1
        lines.append("%.4f" % value + ("#%d" % zone if zone else ""))
        expected.append(at_row(plan, st, st.distance(value, zone), 0.0, 90.0, profile, sections))
    offsets = [0.0, -3.75, 7.5, -12.0, 11.25, 25.0, -60.0, 100.0, -12.25, 12.9]
    n = 0
    for z in range(len(st.eq) + 1):
        lo, hi, dstart = st.zone_range(z)
        hi = min(hi, lo + (plan.end - dstart))
        v = math.ceil(lo / 20) * 20
        while v <= hi:
            d = dstart + v - lo
            offset = offsets[n % len(offsets)]
            zone_text = "#%d" % (z + 1) if len(st.readings(v)) > 1 else ""
            style = n % 4
            if style == 0:
                text = k_station(v, 1)  # K3+120.0
            elif style == 1:
                text = "%g" % v  # metres
            elif style == 2:
                text = k_station(v, 3).lower()  # k3+120.000
            else:
                text = k_station(v, 3)[1:]  # 3+120.000
            text += zone_text
            if n % 9 == 4 and offset != 0:
                skew, skew_text = [(60.0, "60"), (120.5, "120.5"), (75.5, "75°30′")][n % 3]
                lines.append("%s,%g,%s" % (text, offset, skew_text))
                expected.append(at_row(plan, st, d, offset, skew, profile, sections))
            else:
                lines.append("%s %g" % (text, offset) if offset else text)
                expected.append(at_row(plan, st, d, offset, 90.0, profile, sections))
            n += 1
            v += 20
    cases.add("a_at", ["at"] + args, lines, "station,offset,x,y,azimuth,z\n" + "\n".join(expected) + "\n",
              note="route A: %d stakes" % len(lines))

    # Rows that cannot be answered, among good ones: status 1, each named by line.
    long_back, long_ahead = a["equations"][0]
    short_back, short_ahead = a["equations"][1]
    amb = round(long_ahead + 30, 3)
    gap = short_back + 10
    bad = [
        ("%s" % k_station(amb), "有两处"),
        (k_station(gap), "落在短链"),
        (k_station(a["start"] - 0.5), "之外"),
        ("%.4f" % (st.shown(plan.end, 4)[0] + 0.01), "之外"),
        ("K2+3O0", ""),
        ("K2+34.5", ""),
        ("%s#5" % k_station(amb), "段号不存在"),
    ]
    lines, expected, stderr, lines_err = [], [], [], []
    good_d = [plan.start, plan.end, st.distance(amb, 2), st.distance(amb, 1)]
    for k, (text, word) in enumerate(bad):
        lines.append(text)
        lines_err.append(len(lines))
        if word:
            stderr.append("第 %d 行：" % len(lines))
            stderr.append(word)
        value, zone = st.shown(good_d[k % len(good_d)], 4)
        value = round(value, 4)
        if not zone and len(st.readings(value)) > 1:
            zone = 1
        lines.append("%.4f" % value + ("#%d" % zone if zone else ""))
        expected.append(at_row(plan, st, st.distance(value, zone), 0.0, 90.0, profile, sections))
    cases.add("a_at_refused_rows", ["at"] + args, lines,
              "station,offset,x,y,azimuth,z\n" + "\n".join(expected) + "\n", status=1, stderr=stderr,
              stderr_lines=lines_err, note="route A: rows out of range, ambiguous, in a 短链, mistyped")

    # One station on the command line, K-notation out, DMS azimuth.
    d = st.distance(amb, 2)
    cases.add("a_at_station_k_dms", ["at"] + args + ["--station", k_station(amb) + "#2", "--offset", "-7.5",
                                                     "--k", "--dms"], None,
              "station,offset,x,y,azimuth,z\n" + at_row(plan, st, d, -7.5, 90.0, profile, sections) + "\n")

    # Surveyed points: stakes' coordinates to the millimetre, measured elevations
    # to the millimetre, located back.
    lines, expected = [], []
    n = 0
    d = plan.start + 7.3
    offs = [0.8, -5.2, 11.9, -3.1, 30.0, -0.35, 6.4, -12.1, 2.0, -45.0]
    while d < plan.end:
        off = offs[n % len(offs)]
        p, _ = plan.point(d, off)
        p = complex(round(p.real, 3), round(p.imag, 3))
        zd = design_z(profile, sections, d, off)
        zmeas = None if zd is None else round(zd + ((n * 37) % 41 - 20) / 1000, 3)
        res = locate_rows(plan, st, "P%03d" % (n + 1), p, zmeas, profile, sections)
        n += 1
        d += 53.7
        if res is None:
            continue
        rows, feet = res
        # A point whose second foot is nearly as near is ambiguous by nature: left out.
        if len(feet) > 1 and abs(feet[1][1]) - abs(feet[0][1]) < 1.0:
            continue
        name = "P%03d" % n
        lines.append(",".join([name, mm(p.real), mm(p.imag)] + ([mm(zmeas)] if zmeas is not None else [])))
        expected.extend(rows)
    cases.add("a_locate", ["locate"] + args, lines,
              "name,x,y,station,offset,z_design,dz\n" + "\n".join(expected) + "\n",
              note="route A: %d surveyed points" % len(lines))

    # Every foot near the hairpin (JD5, 160°) and where the route crosses itself.
    key = {(nm, o): dd for nm, o, dd in r.keys}
    lines, expected = [], []
    for k, (dd, off) in enumerate([(key[("ZH", "JD5")] - 150, 60.0), (key[("ZH", "JD5")] - 400, 90.0),
                                   (key[("HZ", "JD5")] + 100, 70.0), (key[("QZ", "JD5")], 40.0)]):
        p, _ = plan.point(dd, off)
        p = complex(round(p.real, 3), round(p.imag, 3))
        rows, feet = locate_rows(plan, st, "H%d" % (k + 1), p, None, profile, sections, every=True)
        lines.append(",".join(["H%d" % (k + 1), mm(p.real), mm(p.imag)]))
        expected.extend(rows)
    cases.add("a_locate_all", ["locate", "--all"] + args, lines,
              "name,x,y,station,offset,z_design,dz\n" + "\n".join(expected) + "\n",
              note="route A: every foot of points by the hairpin")

    # A point beyond the start: no foot anywhere on the route.
    p0, th0 = plan.point(plan.start)
    before = p0 - 25.0 * cmath.exp(1j * th0) + 4.0 * 1j * cmath.exp(1j * th0)
    assert not near_feet(plan, before, 1e9)
    lines = ["B1,%s,%s" % (mm(before.real), mm(before.imag))]
    cases.add("a_locate_outside", ["locate"] + args, lines, "name,x,y,station,offset,z_design,dz\n", status=1,
              stderr=["第 1 行：点 B1 的垂足在线路起点 %s 之前 25.000 m（偏距 4.000 m）" % k_station(a["start"])],
              stderr_lines=[1])
    return a


def write_elements_b(path, b, style):
    """The element table of route B as two exports write it: 'dms' (UTF-8 with BOM,
    DMS azimuths, 左/右, ∞ and blank straight ends, every row's start repeated) and
    'packed' (GBK, 度.分秒 azimuths, -1/1, 0 / 1E45 / 99999999.999 straight ends)."""
    plan = b["plan"]
    if style == "dms":
        header = ["线元长度", "起点桩号", "转向", "起点X", "起点Y", "起点方位角", "起点半径", "终点半径"]
    else:
        header = ["起始桩号", "北坐标(m)", "东坐标(m)", "方位角(度.分秒)", "长度", "起始半径", "结束半径", "偏向"]
    rows = [header]
    written = []  # what each row holds of its start: (station, point, azimuth)
    straight_words = ["∞", "", "∞", "INF"] if style == "dms" else ["0", "1E45", "99999999.999", "0"]
    for i, (row, e) in enumerate(zip(b["rows"], plan.elements)):
        sw = straight_words[i % len(straight_words)]
        r0 = sw if row["r0"] is None else ("%g" % row["r0"])
        r1 = sw if row["r1"] is None else ("%g" % row["r1"])
        az = (e.theta0 / DEG) % 360
        if style == "dms":
            turn = {1: "右", -1: "左", 0: ""}[row["turn"]]
            rows.append(["%g" % row["length"], k_station(e.start), turn, mm(e.z0.real), mm(e.z0.imag), dms(az, 2),
                         r0, r1])
            written.append((round(e.start, 3), complex(round(e.z0.real, 3), round(e.z0.imag, 3)),
                            parse_dms(dms(az, 2))))
        else:
            turn = {1: "1", -1: "-1", 0: "0"}[row["turn"]]
            rows.append([k_station(e.start) if i % 2 else "%.3f" % e.start, mm(e.z0.real), mm(e.z0.imag),
                         packed_dms(az, 1), "%g" % row["length"], r0, r1, turn])
            written.append((round(e.start, 3), complex(round(e.z0.real, 3), round(e.z0.imag, 3)),
                            parse_packed(packed_dms(az, 1))))
    if style == "dms":
        write_csv(path, rows, "utf-8", bom=True)
    else:
        write_csv(path, rows, "gbk")
    return written


def gen_route_b(cases):
    b = element_route_b()
    plan, st = b["plan"], b["stations"]
    # The first row's azimuth as the table gives it (to 0.01″ in DMS, 0.1″ packed)
    # is the start of the chaining: recompute the plan from the azimuth each file holds.
    # Every row repeats its start, rounded as the file writes it: each element is
    # laid out from its own row, as the table's user computes it.
    written = {"dms": write_elements_b(os.path.join(CASES, "route_b_elements_dms.csv"), b, "dms"),
               "packed": write_elements_b(os.path.join(CASES, "route_b_elements_packed_gbk.csv"), b, "packed")}
    az0 = (plan.elements[0].theta0 / DEG) % 360
    for style, az_text, fname in (("dms", dms(az0, 2), "route_b_elements_dms.csv"),
                                  ("packed", packed_dms(az0, 1), "route_b_elements_packed_gbk.csv")):
        az = parse_dms(az_text) if style == "dms" else parse_packed(az_text)
        first = dict(point=complex(round(b["first"]["point"].real, 3), round(b["first"]["point"].imag, 3)),
                     azimuth=az)
        p = G.element_route(first, b["rows"], b["start"], written[style])
        keys = [("BP", "", p.start)]
        for e0, e1 in zip(p.elements, p.elements[1:]):
            nm = G.join_name(e0.kind(), e1.kind())
            if nm:
                keys.append((nm, "", e1.start))
        keys.append(("EP", "", p.end))
        args = ["--elements", fname]
        cases.add("b_%s_info" % style, ["info"] + args, None, info_expected(p, st, keys),
                  note="route B (%s): elements and key points" % style)
        lines, expected = [], []
        offsets = [0.0, 3.5, -7.25, 15.0, -30.0, 55.0]
        n = 0
        v = 0.0
        while v <= p.end + 1e-9:
            off = offsets[n % len(offsets)]
            lines.append("%s %g" % (k_station(v, 3), off) if off else k_station(v, 3))
            expected.append(at_row(p, st, v, off, 90.0, None, None))
            n += 1
            v += 25.0 if n % 3 else 12.5
        for name, _, d in keys:
            lines.append("%.6f" % d)
            expected.append(at_row(p, st, round(d, 6), 0.0, 90.0, None, None))
        cases.add("b_%s_at" % style, ["at"] + args, lines,
                  "station,offset,x,y,azimuth,z\n" + "\n".join(expected) + "\n",
                  note="route B (%s): %d stakes" % (style, len(lines)), windows=style == "dms")
        if style != "dms":
            continue
        lines, expected = [], []
        d = 3.1
        k = 0
        offs = [1.2, -4.4, 9.9, -0.6, 20.0, -14.0]
        while d < p.end:
            off = offs[k % len(offs)]
            pt, _ = p.point(d, off)
            pt = complex(round(pt.real, 3), round(pt.imag, 3))
            res = locate_rows(p, st, "%d" % (1000 + k), pt, None, None, None)
            k += 1
            d += 41.3
            if res is None:
                continue
            rows, feet = res
            if len(feet) > 1 and abs(feet[1][1]) - abs(feet[0][1]) < 1.0:
                continue
            # A numeric name without an elevation: four items, the last empty.
            lines.append("%d,%s,%s," % (1000 + k - 1, mm(pt.real), mm(pt.imag)))
            expected.extend(rows)
        cases.add("b_locate", ["locate"] + args, lines,
                  "name,x,y,station,offset,z_design,dz\n" + "\n".join(expected) + "\n",
                  note="route B: %d surveyed points" % len(lines), windows=True)


def gen_route_c(cases):
    """Route C: an element table stationed through a 短链 on its first straight and
    a 长链 inside a clothoid of 2,000 m that turns 180°, then an ovoid and a
    transition turning on the same way (233° in all). GBK, decimal-degree
    azimuths to 7 decimals, turns as R, stations shown through the equations."""
    start = 12345.678
    first = dict(point=complex(3052718.406, 39486211.553), azimuth=301.5)
    rows = [
        dict(length=300.0, r0=None, r1=None, turn=0),
        dict(length=2000.0, r0=None, r1=318.31, turn=1),
        dict(length=120.0, r0=318.31, r1=150.0, turn=1),
        dict(length=100.0, r0=150.0, r1=None, turn=1),
        dict(length=500.0, r0=None, r1=None, turn=0),
    ]
    plan = G.element_route(first, rows, start)
    # 短链 K12+500 = K12+520 on the straight; 长链 K13+900 = K13+850 in the clothoid.
    equations = [(12500.0, 12520.0), (13900.0, 13850.0)]
    st = G.Stations(start, equations)
    table = [["起点里程", "起点X", "起点Y", "起始方位角(°)", "线元长", "起点半径", "终点半径", "转向"]]
    for row, e in zip(rows, plan.elements):
        value, zone = st.shown(e.start, 3)
        table.append([k_station(value) + ("#%d" % zone if zone else ""), mm(e.z0.real), mm(e.z0.imag),
                      "%.7f" % ((e.theta0 / DEG) % 360), "%g" % row["length"],
                      "INF" if row["r0"] is None else "%g" % row["r0"],
                      "INF" if row["r1"] is None else "%g" % row["r1"], "R" if row["turn"] else ""])
    write_csv(os.path.join(CASES, "route_c_elements_gbk.csv"), table, "gbk")
    # Each row on its own start as written (mm, 7 decimals of a degree) and its
    # own station.
    written = [(st.distance(round(st.shown(e.start, 3)[0], 3), st.shown(e.start, 3)[1]),
                complex(round(e.z0.real, 3), round(e.z0.imag, 3)), round((e.theta0 / DEG) % 360, 7))
               for e in plan.elements]
    plan = G.element_route(first, rows, start, written)
    write_csv(os.path.join(CASES, "route_c_equations_gbk.csv"),
              [["断链前桩号", "断链后桩号"]] + [[k_station(b), k_station(a)] for b, a in equations], "gbk")
    # The chained start points of the later rows differ from the written ones by the
    # written rounding only; the first azimuth is exact in 7 decimals.
    keys = [("BP", "", plan.start)]
    for e0, e1 in zip(plan.elements, plan.elements[1:]):
        nm = G.join_name(e0.kind(), e1.kind())
        if nm:
            keys.append((nm, "", e1.start))
    keys.append(("EP", "", plan.end))
    args = ["--elements", "route_c_elements_gbk.csv", "--equations", "route_c_equations_gbk.csv"]
    cases.add("c_info", ["info"] + args + ["--k", "--dms"], None, info_expected(plan, st, keys),
              note="route C: K-notation and DMS out")
    lines, expected = [], []
    offsets = [0.0, 4.5, -9.0, 27.0, -50.0]
    n = 0
    for z in range(len(st.eq) + 1):
        lo, hi, dstart = st.zone_range(z)
        hi = min(hi, lo + (plan.end - dstart))
        v = math.ceil(lo / 25) * 25
        while v <= hi:
            d = dstart + v - lo
            off = offsets[n % len(offsets)]
            text = k_station(v, 3) + ("#%d" % (z + 1) if len(st.readings(v)) > 1 else "")
            lines.append("%s %g" % (text, off) if off else text)
            expected.append(at_row(plan, st, d, off, 90.0, None, None))
            n += 1
            v += 25
    cases.add("c_at", ["at"] + args + ["--k"], lines, "station,offset,x,y,azimuth,z\n" + "\n".join(expected) + "\n",
              note="route C: %d stakes" % len(lines))
    lines, expected = [], []
    d = plan.start + 11.0
    k = 0
    offs = [2.5, -8.0, 16.0, -1.0, 33.0]
    while d < plan.end:
        off = offs[k % len(offs)]
        pt, _ = plan.point(d, off)
        pt = complex(round(pt.real, 3), round(pt.imag, 3))
        name = "C%02d" % k
        res = locate_rows(plan, st, name, pt, None, None, None)
        k += 1
        d += 67.0
        if res is None:
            continue
        rows_out, feet = res
        if len(feet) > 1 and abs(feet[1][1]) - abs(feet[0][1]) < 1.0:
            continue
        lines.append("%s %s %s" % (name, mm(pt.real), mm(pt.imag)))
        expected.extend(rows_out)
    cases.add("c_locate", ["locate"] + args, lines,
              "name,x,y,station,offset,z_design,dz\n" + "\n".join(expected) + "\n",
              note="route C: %d surveyed points" % len(lines))


def parse_dms(text):
    m = re.match(r"^(-?)(\d+)°(\d+)′([\d.]+)″$", text)
    v = int(m.group(2)) + int(m.group(3)) / 60 + float(m.group(4)) / 3600
    return -v if m.group(1) else v


def parse_packed(text):
    d, rest = text.split(".")
    m, s = int(rest[:2]), float(rest[2:4] + "." + rest[4:]) if len(rest) > 4 else float(rest[2:4])
    return int(d) + m / 60 + s / 3600


def gen_published(cases):
    pe = published_elements()
    rows = [["起点桩号", "X", "Y", "方位角", "长度", "起点半径", "终点半径", "转向"]]
    for (st0, x, y, az), r in zip(pe["given"], pe["rows"]):
        rows.append(["%s" % st0, "%s" % x, "%s" % y, "%s" % az, "%s" % r["length"],
                     "∞" if r["r0"] is None else "%g" % r["r0"], "∞" if r["r1"] is None else "%g" % r["r1"],
                     "" if r["turn"] == 0 else "右"])
    write_csv(os.path.join(CASES, "published_elements_gbk.csv"), rows, "gbk")
    plan, st = pe["plan"], pe["stations"]
    lines, expected = [], []
    for v in [7000, 7500, 8552.052, 8652.052, 8752.052, 9300, 9900.413, 10000.413, 10100.413]:
        lines.append("%s 5" % v if v == 9300 else "%s" % v)
        expected.append(at_row(plan, st, v, 5.0 if v == 9300 else 0.0, 90.0, None, None))
    p1, th1 = plan.point(plan.end)
    after = p1 + 12.0 * cmath.exp(1j * th1) - 3.0 * 1j * cmath.exp(1j * th1)
    assert not near_feet(plan, after, 1e9)
    cases.add("published_elements_outside", ["locate", "--elements", "published_elements_gbk.csv"],
              ["E1 %s %s" % (mm(after.real), mm(after.imag))], "name,x,y,station,offset,z_design,dz\n", status=1,
              stderr=["第 1 行：点 E1 的垂足在线路终点 K10+100.413 之后 12.000 m（偏距 -3.000 m）"], stderr_lines=[1])
    cases.add("published_elements_at", ["at", "--elements", "published_elements_gbk.csv"], lines,
              "station,offset,x,y,azimuth,z\n" + "\n".join(expected) + "\n",
              note="the published element table; its printed end is checked in selftest")

    # The spiral-arc-spiral in feet: PI N 405083.92 E 964724.93, Δ 77°47′44.8″ right,
    # Rc 300, Ls 200, PI station 23+96.20. The tangents are laid out on an azimuth
    # of 40° (the source gives none); BP and EP 1000 ft from the PI.
    pi = complex(405083.92, 964724.93)
    delta = 77 + 47 / 60 + 44.8 / 3600
    u1, u2 = cmath.exp(1j * 40 * DEG), cmath.exp(1j * (40 + delta) * DEG)
    bp = pi - 1000 * u1
    ep = pi + 1000 * u2
    bp = complex(round(bp.real, 4), round(bp.imag, 4))
    ep = complex(round(ep.real, 4), round(ep.imag, 4))
    rows = [["JD", "X", "Y", "里程", "半径", "缓和曲线长"],
            ["BP", "%.4f" % bp.real, "%.4f" % bp.imag, "%.2f" % (2396.20 - abs(pi - bp)), "", ""],
            ["PI", "%.2f" % pi.real, "%.2f" % pi.imag, "2396.20", "300", "200"],
            ["EP", "%.4f" % ep.real, "%.4f" % ep.imag, "", "", ""]]
    write_csv(os.path.join(CASES, "published_spiral_feet.csv"), rows, "utf-8", bom=True)
    start = round(2396.20 - abs(pi - bp), 2)
    jd = G.JdRoute([dict(name="BP", point=bp, radius=0, ls1=0, ls2=0),
                    dict(name="PI", point=pi, radius=300, ls1=200, ls2=200),
                    dict(name="EP", point=ep, radius=0, ls1=0, ls2=0)], start)
    st = G.Stations(start, [])
    # Two transitions and no arc (R 300, α 20°, Ls = R·α = 104.71976 printed 104.720):
    # the table's rounding leaves the arc 0.24 mm short of none.
    bp, jd1 = complex(2500000.0, 480000.0), complex(2501000.0, 480000.0)
    ep = jd1 + 1000 * cmath.exp(1j * 20 * DEG)
    ep = complex(round(ep.real, 3), round(ep.imag, 3))
    rows2 = [["交点号", "X", "Y", "桩号", "R", "Ls1", "Ls2"], ["BP", mm(bp.real), mm(bp.imag), "K0+000", "", "", ""],
             ["JD1", mm(jd1.real), mm(jd1.imag), "", "300", "104.720", "104.720"],
             ["EP", mm(ep.real), mm(ep.imag), "", "", "", ""]]
    write_csv(os.path.join(CASES, "spiral_spiral_jd.csv"), rows2, "gbk")
    jd2 = G.JdRoute([dict(name="BP", point=bp, radius=0, ls1=0, ls2=0),
                     dict(name="JD1", point=jd1, radius=300, ls1=104.72, ls2=104.72),
                     dict(name="EP", point=ep, radius=0, ls1=0, ls2=0)], 0.0)
    assert jd2.curves[1]["arc"] == 0
    cases.add("spiral_spiral_info", ["info", "--jd", "spiral_spiral_jd.csv"], None,
              info_expected(jd2.plan, G.Stations(0.0, []), jd2.keys, [("JD1", jd1, jd2.jd_distance[1], jd2.curves[1])]),
              note="transitions meeting without an arc, as a table rounds them")
    cases.add("published_spiral_info", ["info", "--jd", "published_spiral_feet.csv"], None,
              info_expected(jd.plan, st, jd.keys, [("PI", pi, jd.jd_distance[1], jd.curves[1])]),
              note="published Ts 346.15, Es 92.58, Lc 207.34: checked in selftest")


def edit_cells(path, b, edits):
    """Route B's element table (the DMS export) with cells replaced: {(line, column): text}."""
    write_elements_b(path, b, "dms")
    with open(path, "rb") as f:
        lines = f.read().decode("utf-8-sig").split("\r\n")
    for (line, col), text in edits.items():
        cells = lines[line - 1].split(",")
        cells[col] = text
        lines[line - 1] = ",".join(cells)
    with open(path, "wb") as f:
        f.write(b"\xef\xbb\xbf" + "\r\n".join(lines).encode("utf-8"))


def gen_refusals(cases):
    """Typing errors that must be caught: the status, and the message naming the
    file, the row (its line in the file) and the column."""
    a = jd_route_a()
    names = [r["name"] for r in a["rows"]]
    # JD3's X with two digits swapped: the given stations of JD3 on no longer chain.
    i3 = names.index("JD3")
    x3 = "%.3f" % a["rows"][i3]["point"].real
    swapped = swap_digits(x3)
    write_jd_a(os.path.join(CASES, "typo_swapped_digits_jd.csv"), a, "gbk",
               override={"JD3": (float(swapped), a["rows"][i3]["point"].imag)})
    cases.add("typo_swapped_digits", ["info", "--jd", "typo_swapped_digits_jd.csv", "--equations",
                                      "route_a_equations.csv"], None, None, status=0,
              stderr=["警告：typo_swapped_digits_jd.csv 第%d行 交点桩号 列：JD3 的桩号" % (i3 + 2), "请核对交点坐标"],
              note="X of JD3 %s typed %s" % (x3, swapped))

    def jd_file(name, rows):
        write_csv(os.path.join(CASES, name), [["交点号", "X", "Y", "桩号", "R", "Ls1", "Ls2"]] + rows, "gbk")

    # Overlapping curves: JD2 moved towards JD1 until their tangents overlap.
    jd_file("typo_overlap_jd.csv", [
        ["BP", "1000.000", "1000.000", "K0+000", "", "", ""],
        ["JD1", "1800.000", "1000.000", "", "500", "100", "100"],
        ["JD2", "2100.000", "1400.000", "", "600", "120", "120"],
        ["EP", "2900.000", "1300.000", "", "", "", ""]])
    cases.add("typo_overlap", ["info", "--jd", "typo_overlap_jd.csv"], None, None, status=2,
              stderr=["typo_overlap_jd.csv 第4行", "JD1 与 JD2 的曲线重叠"])
    # Ls1 + Ls2 too long for a small deflection.
    jd_file("typo_transitions_jd.csv", [
        ["BP", "0", "0", "0", "", "", ""],
        ["JD1", "1000", "0", "", "800", "150", "150"],
        ["EP", "2000", "100", "", "", "", ""]])
    cases.add("typo_transitions", ["info", "--jd", "typo_transitions_jd.csv"], None, None, status=2,
              stderr=["typo_transitions_jd.csv 第3行", "JD1 的缓和曲线过长"])
    # Text in a number cell (the letter O for a zero) and a missing column.
    jd_file("typo_text_jd.csv", [
        ["BP", "0", "0", "0", "", "", ""],
        ["JD1", "1000", "0", "", "3OO", "", ""],
        ["EP", "1000", "1000", "", "", "", ""]])
    cases.add("typo_text", ["info", "--jd", "typo_text_jd.csv"], None, None, status=2,
              stderr=["typo_text_jd.csv 第3行 R 列", "3OO"])
    write_csv(os.path.join(CASES, "typo_missing_column_jd.csv"),
              [["交点号", "X", "Y", "桩号", "Ls1", "Ls2"], ["BP", "0", "0", "0", "", ""],
               ["JD1", "1000", "0", "", "", ""], ["EP", "1000", "1000", "", "", ""]], "gbk")
    cases.add("typo_missing_column", ["info", "--jd", "typo_missing_column_jd.csv"], None, None, status=2,
              stderr=["typo_missing_column_jd.csv 第1行", "缺少“R”列"])
    # An element row whose repeated start point has two digits swapped: warned.
    b = element_route_b()
    y = "%.3f" % b["plan"].elements[4].z0.imag
    cells_y = swap_digits(y, 2)
    edit_cells(os.path.join(CASES, "typo_element_start.csv"), b, {(6, 4): cells_y})
    cases.add("typo_element_start", ["info", "--elements", "typo_element_start.csv"], None, None, status=0,
              stderr=["警告：typo_element_start.csv 第6行 起点Y 列：线元5 的起点坐标"],
              note="Y of element 5 %s typed %s" % (y, cells_y))
    # A JD's own station mistyped (K3+668.707 as K3+686.707): that JD alone is warned.
    i2 = names.index("JD2")
    write_jd_a(os.path.join(CASES, "typo_jd_station.csv"), a, "gbk", station_override={"JD2": "K3+686.707"})
    cases.add("typo_jd_station", ["info", "--jd", "typo_jd_station.csv", "--equations", "route_a_equations.csv"],
              None, None, status=0,
              stderr=["警告：typo_jd_station.csv 第%d行 交点桩号 列：JD2 的桩号 K3+686.707 与推算的 K3+668.707 相差 18.000 m"
                      % (i2 + 2)],
              stderr_count=1)
    # An element's length mistyped (260.37 as 206.37): the next row's repeated start
    # no longer chains, and says so.
    edit_cells(os.path.join(CASES, "typo_element_length.csv"), b, {(4, 0): "206.37"})
    cases.add("typo_element_length", ["info", "--elements", "typo_element_length.csv"], None, None, status=0,
              stderr=["警告：typo_element_length.csv 第5行 起点桩号 列：线元4 的起点桩号 K0+730.870 与推算的 K0+676.870 "
                      "相差 54.000 m", "警告：typo_element_length.csv 第5行 起点Y 列：线元4 的起点坐标"])
    # Minutes of 60 or more in an azimuth, a station not rising, a curve without a turn.
    edit_cells(os.path.join(CASES, "typo_element_minutes.csv"), b, {(4, 5): "64°65′05.18″"})
    cases.add("typo_element_minutes", ["info", "--elements", "typo_element_minutes.csv"], None, None, status=2,
              stderr=["typo_element_minutes.csv 第4行 起点方位角 列", "64°65′05.18″", "分应小于 60"])
    edit_cells(os.path.join(CASES, "typo_element_station.csv"), b, {(4, 1): "K0+300.500"})
    cases.add("typo_element_station", ["info", "--elements", "typo_element_station.csv"], None, None, status=2,
              stderr=["typo_element_station.csv 第4行 起点桩号 列", "不大于上一线元的起点桩号 K0+350.500"])
    edit_cells(os.path.join(CASES, "typo_element_turn.csv"), b, {(4, 2): ""})
    cases.add("typo_element_turn", ["info", "--elements", "typo_element_turn.csv"], None, None, status=2,
              stderr=["typo_element_turn.csv 第4行 转向 列", "缺少转向"])
    # A JD in line with its neighbours given a radius; a JD without a radius; a
    # station cell with two digits of metres.
    jd_file("typo_inline_jd.csv", [
        ["BP", "0", "0", "0", "", "", ""],
        ["JD1", "1000", "0", "", "300", "", ""],
        ["JD2", "2000", "0", "", "500", "", ""],
        ["EP", "3000", "400", "", "", "", ""]])
    cases.add("typo_inline", ["info", "--jd", "typo_inline_jd.csv"], None, None, status=2,
              stderr=["typo_inline_jd.csv 第3行 R 列：JD1 与前后交点在一条直线上"])
    jd_file("typo_no_radius_jd.csv", [
        ["BP", "0", "0", "0", "", "", ""],
        ["JD1", "1000", "0", "", "", "", ""],
        ["EP", "1000", "1000", "", "", "", ""]])
    cases.add("typo_no_radius", ["info", "--jd", "typo_no_radius_jd.csv"], None, None, status=2,
              stderr=["typo_no_radius_jd.csv 第3行 R 列：缺少半径"])
    jd_file("typo_station_cell_jd.csv", [
        ["BP", "0", "0", "K0+000", "", "", ""],
        ["JD1", "1000", "0", "K1+00.000", "300", "", ""],
        ["EP", "1000", "1000", "", "", "", ""]])
    cases.add("typo_station_cell", ["info", "--jd", "typo_station_cell_jd.csv"], None, None, status=2,
              stderr=["typo_station_cell_jd.csv 第3行 桩号 列", "K1+00.000", "三位米数"])
    # Station equations out of order; a profile station that the 长链 repeats given
    # without its zone; a cross-section row in a 短链's gap.
    write_csv(os.path.join(CASES, "typo_equations_order.csv"),
              [["断前桩号", "断后桩号"], ["K6+010", "K6+037.5"], ["K4+170", "K4+105.682"]], "gbk")
    cases.add("typo_equations_order", ["info", "--jd", "route_a_jd_gbk.csv", "--equations",
                                       "typo_equations_order.csv"], None, None, status=2,
              stderr=["typo_equations_order.csv 第3行 断前桩号 列", "断链须沿线路依次排列"])
    write_csv(os.path.join(CASES, "typo_profile_zone.csv"),
              [["桩号", "高程", "R"], ["K1+200", "412.356", ""], ["K4+125.682", "426.5", "25000"],
               ["K10+399.219", "399.871", ""]], "gbk")
    cases.add("typo_profile_zone", ["info", "--jd", "route_a_jd_gbk.csv", "--equations", "route_a_equations.csv",
                                    "--profile", "typo_profile_zone.csv"], None, None, status=2,
              stderr=["typo_profile_zone.csv 第3行 桩号 列", "K4+125.682 有两处", "K4+125.682#2（第2段）"])
    write_csv(os.path.join(CASES, "typo_sections_gap.csv"),
              [["桩号", "左宽", "左横坡", "右宽", "右横坡"], ["K1+200", "12.25", "2", "12.25", "2"],
               ["K6+020", "12.25", "2", "12.25", "2"]], "utf-8", bom=True)
    cases.add("typo_sections_gap", ["info", "--jd", "route_a_jd_gbk.csv", "--equations", "route_a_equations.csv",
                                    "--sections", "typo_sections_gap.csv"], None, None, status=2,
              stderr=["typo_sections_gap.csv 第3行 桩号 列", "落在短链"])
    # Vertical curves that overlap.
    write_csv(os.path.join(CASES, "typo_profile_overlap.csv"),
              [["桩号", "高程", "R"], ["K0+000", "100", ""], ["K0+400", "108", "20000"], ["K0+700", "102", "20000"],
               ["K1+000", "104", ""]], "gbk")
    cases.add("typo_profile_overlap", ["info", "--jd", "typo_transitions_jd.csv", "--profile",
                                       "typo_profile_overlap.csv"], None, None, status=2,
              stderr=["typo_profile_overlap.csv 第4行 R 列", "变坡点1与变坡点2的竖曲线重叠"])


# ---- Comparing ---------------------------------------------------------------------------------


STATION_RE = re.compile(r"^(?:K(\d+)([+-])(\d{3}(?:\.\d+)?)|(-?\d+(?:\.\d+)?))(?:#(\d+))?$")
DMS_RE = re.compile(r"^(-?)(\d+)°(\d{2})′(\d{2}(?:\.\d+)?)″$")
ANGLE_COLUMNS = {"azimuth", "deflection"}


def read_cell(text):
    """A cell as a number (with its zone) or None when it is text."""
    m = DMS_RE.match(text)
    if m:
        v = int(m.group(2)) + int(m.group(3)) / 60 + float(m.group(4)) / 3600
        return (-v if m.group(1) else v), 0, "dms"
    m = STATION_RE.match(text)
    if m:
        if m.group(4) is not None:
            v = float(m.group(4))
        else:
            v = int(m.group(1)) * 1000 + float(m.group(3)) * (1 if m.group(2) == "+" else -1)
        return v, int(m.group(5) or 0), "number"
    return None


def printed_unit(text):
    """Half a unit of the last digit the program printed."""
    if "″" in text:
        frac = text.split("′")[1].rstrip("″")
        d = len(frac.split(".")[1]) if "." in frac else 0
        return 0.5 * 10 ** -d / 3600
    t = text.split("#")[0]
    if "." in t:
        return 0.5 * 10 ** -len(t.split(".")[1])
    return 0.5


def compare_tables(got, want, report):
    """Section by section, row by row, cell by cell; returns the faults."""
    faults = []
    g_lines = got.rstrip("\n").split("\n")
    w_lines = want.rstrip("\n").split("\n")
    if len(g_lines) != len(w_lines):
        faults.append("%d lines, expected %d" % (len(g_lines), len(w_lines)))
    header = None
    for ln, (g, w) in enumerate(zip(g_lines, w_lines), start=1):
        if w == "" or not re.search(r"\d", w.split(",")[0] + w) or w.startswith(("jd,", "element,", "point,",
                                                                               "pvi,", "station,", "name,")):
            if g != w:
                faults.append("line %d: %r, expected %r" % (ln, g, w))
            header = w.split(",") if w else None
            continue
        gc, wc = g.split(","), w.split(",")
        if len(gc) != len(wc):
            faults.append("line %d: %d cells, expected %d: %r" % (ln, len(gc), len(wc), g))
            continue
        for col, (a, b) in enumerate(zip(gc, wc)):
            name = header[col] if header and col < len(header) else str(col)
            if b == "<any>":
                continue
            wb = read_cell(b)
            ga = read_cell(a)
            if wb is None or b == "" or ga is None or (name in ("name", "jd", "point", "owner", "element", "pvi")):
                if a != b:
                    faults.append("line %d %s: %r, expected %r" % (ln, name, a, b))
                continue
            if ga[1] != wb[1]:
                faults.append("line %d %s: zone of %r, expected %r" % (ln, name, a, b))
                continue
            angle = name in ANGLE_COLUMNS
            tol = (ANGLE_TOLERANCE if angle else LENGTH_TOLERANCE) + printed_unit(a)
            diff = ga[0] - wb[0]
            if angle:
                diff = (diff + 180) % 360 - 180
            key = "angle" if angle else "length"
            report[key] = max(report.get(key, 0.0), abs(diff))
            report.setdefault("cells", 0)
            report["cells"] += 1
            if abs(diff) > tol:
                faults.append("line %d %s: %s, expected %s (off by %.3g)" % (ln, name, a, b, diff))
    return faults


def route_b_plan(style, folder):
    """Route B as its table in `style` lays it out, each row on its own start."""
    b = element_route_b()
    written = write_elements_b(os.path.join(folder, "b.csv"), b, style)
    return G.element_route(dict(point=written[0][1], azimuth=written[0][2]), b["rows"], b["start"], written)


def check_written_equations(binary, ns):
    """Route C written as LandXML: each StaEquation's staBack and staAhead as the
    table gives them, its staInternal where the internal distance reaches the back
    station (geometry.Stations, the start plus the shown length before it)."""
    import tempfile
    import xml.etree.ElementTree as ET

    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "c.xml")
        run = subprocess.run([binary, "convert", "--elements", os.path.join(CASES, "route_c_elements_gbk.csv"),
                              "--equations", os.path.join(CASES, "route_c_equations_gbk.csv"), out],
                             capture_output=True, timeout=60)
        if run.returncode != 0:
            return ["convert of route C failed: %r" % run.stderr.decode("utf-8")[:300]]
        root = ET.parse(out).getroot()
    written = root.findall("x:Alignments/x:Alignment/x:StaEquation", ns)
    want = G.Stations(12345.678, [(12500.0, 12520.0), (13900.0, 13850.0)]).eq
    if len(written) != len(want):
        return ["%d StaEquations written, %d expected" % (len(written), len(want))]
    faults = []
    for n, (back, ahead, internal) in zip(written, want):
        for name, value in (("staBack", back), ("staAhead", ahead), ("staInternal", internal)):
            if abs(float(n.get(name)) - value) > 1e-4:
                faults.append("StaEquation %s: %s, expected %.4f" % (name, n.get(name), value))
    return faults


def check_written_landxml(binary):
    """Route B written as LandXML by the program, read here by ElementTree: every
    element's points and attributes against geometry.py. Returns the faults."""
    import tempfile
    import xml.etree.ElementTree as ET

    faults = []
    with tempfile.TemporaryDirectory() as folder:
        plan = route_b_plan("dms", folder)
        out = os.path.join(folder, "b.xml")
        run = subprocess.run([binary, "convert", "--elements", os.path.join(CASES, "route_b_elements_dms.csv"), out],
                             capture_output=True, timeout=60)
        if run.returncode != 0:
            return ["convert failed: %r" % run.stderr.decode("utf-8")[:300]]
        root = ET.parse(out).getroot()
    ns = {"x": "http://www.landxml.org/schema/LandXML-1.2"}
    faults = check_written_equations(binary, ns)
    nodes = list(root.find("x:Alignments/x:Alignment/x:CoordGeom", ns))
    if len(nodes) != len(plan.elements):
        return ["%d elements written, %d expected" % (len(nodes), len(plan.elements))]

    def near(what, got, want, tol):
        if abs(got - want) > tol:
            faults.append("%s: %.10f, expected %.10f" % (what, got, want))

    def angle_near(what, got, want, tol=1e-9):
        gap = abs((got - want + 180) % 360 - 180)
        if gap > tol:
            faults.append("%s: %.10f, expected %.10f" % (what, got, want))

    def point(node, name):
        n, e = (float(v) for v in node.find("x:" + name, ns).text.split())
        return complex(n, e)

    def number(node, name):
        return float(node.get(name))

    def direction(theta):
        return (90 - theta / DEG) % 360

    for i, (node, e) in enumerate(zip(nodes, plan.elements)):
        tag = node.tag.split("}")[1]
        where = "%s %d" % (tag, i + 1)
        kind = {"straight": "Line", "arc": "Curve", "transition": "Spiral"}[e.kind()]
        if tag != kind:
            faults.append("%s: expected %s" % (where, kind))
            continue
        end, end_theta, _ = e.pose(e.length)
        s = point(node, "Start")
        near(where + " Start", abs(s - e.z0), 0, 1e-7)
        near(where + " End", abs(point(node, "End") - end), 0, 1e-6)
        near(where + " staStart", number(node, "staStart"), e.start, 1e-7)
        near(where + " length", number(node, "length"), e.length, 1e-7)
        if tag == "Line":
            angle_near(where + " dir", number(node, "dir"), direction(e.theta0))
            continue
        angle_near(where + " dirStart", number(node, "dirStart"), direction(e.theta0))
        angle_near(where + " dirEnd", number(node, "dirEnd"), direction(end_theta))
        turn = 1 if e.k0 + e.k1 > 0 else -1
        if node.get("rot") != ("cw" if turn > 0 else "ccw"):
            faults.append("%s rot %s" % (where, node.get("rot")))
        u0, u1 = cmath.exp(1j * e.theta0), cmath.exp(1j * end_theta)
        # The tangents' intersection: z0 + t*u0 = end - w*u1.
        d = end - e.z0
        det = -u0.real * u1.imag + u0.imag * u1.real
        t = (-d.real * u1.imag + d.imag * u1.real) / det
        pi = e.z0 + t * u0
        if tag == "Curve":
            r = 1 / abs(e.k0)
            delta = e.length / r
            near(where + " radius", number(node, "radius"), r, 1e-7)
            angle_near(where + " delta", number(node, "delta"), delta / DEG)
            near(where + " chord", number(node, "chord"), 2 * r * math.sin(delta / 2), 1e-7)
            near(where + " Center", abs(point(node, "Center") - (e.z0 + turn * r * 1j * u0)), 0, 1e-7)
            if node.find("x:PI", ns) is not None:
                near(where + " tangent", number(node, "tangent"), r * math.tan(delta / 2), 1e-7)
                near(where + " PI", abs(point(node, "PI") - pi), 0, 1e-6)
            continue
        for name, k in (("radiusStart", e.k0), ("radiusEnd", e.k1)):
            if k == 0:
                if node.get(name) != "INF":
                    faults.append("%s %s %s" % (where, name, node.get(name)))
            else:
                near(where + " " + name, number(node, name), 1 / abs(k), 1e-7)
        near(where + " constant", number(node, "constant"), math.sqrt(e.length / abs(e.k1 - e.k0)), 1e-7)
        angle_near(where + " theta", number(node, "theta"), abs(e.length * (e.k0 + e.k1) / 2) / DEG)
        near(where + " chord", number(node, "chord"), abs(end - e.z0), 1e-7)
        near(where + " PI", abs(point(node, "PI") - pi), 0, 1e-6)
        near(where + " tanLong", number(node, "tanLong"), max(abs(pi - e.z0), abs(end - pi)), 1e-6)
        near(where + " tanShort", number(node, "tanShort"), min(abs(pi - e.z0), abs(end - pi)), 1e-6)
        # totalX, totalY: from the straight end along its tangent, towards the turn.
        origin, u = (e.z0, u0) if e.k1 != 0 else (end, -u1)
        v = (end if e.k1 != 0 else e.z0) - origin
        near(where + " totalX", number(node, "totalX"), G.dot(v, u), 1e-7)
        near(where + " totalY", number(node, "totalY"), abs(v.real * u.imag - v.imag * u.real), 1e-7)
    return faults


def check(binary):
    with open(os.path.join(CASES, "cases.json"), encoding="utf-8") as f:
        cases = json.load(f)
    failed = 0
    report = {}
    for c in cases:
        stdin = b""
        if c["stdin"]:
            with open(os.path.join(CASES, c["stdin"]), "rb") as f:
                stdin = f.read()
        # CHEHENG_EMULATOR: what runs the program of a cross-build here (Wine).
        emulator = os.environ.get("CHEHENG_EMULATOR", "").split()
        run = subprocess.run(emulator + [binary] + c["args"], input=stdin, capture_output=True, cwd=CASES,
                             timeout=60)
        out, err = run.stdout.decode("utf-8"), run.stderr.decode("utf-8")
        faults = []
        if run.returncode != c["status"]:
            faults.append("exit status %d, expected %d" % (run.returncode, c["status"]))
        if c["expected"]:
            with open(os.path.join(CASES, c["expected"]), encoding="utf-8") as f:
                want = f.read()
            faults += compare_tables(out, want, report)
        for s in c["stderr"]:
            if s not in err:
                faults.append("error stream lacks %r" % s)
        if c["stderr_lines"] is not None:
            told = sorted(int(m) for m in re.findall(r"^第 (\d+) 行：", err, re.M))
            if told != sorted(c["stderr_lines"]):
                faults.append("error stream names lines %s, expected %s" % (told, c["stderr_lines"]))
        if c.get("stderr_count") is not None and len(err.splitlines()) != c["stderr_count"]:
            faults.append("%d lines on the error stream, expected %d" % (len(err.splitlines()), c["stderr_count"]))
        if c["status"] == 0 and not c["stderr"] and err:
            faults.append("unexpected error stream: %r" % err[:300])
        if faults:
            failed += 1
            print("FAIL %s (%s)" % (c["name"], " ".join(c["args"])))
            for fault in faults[:25]:
                print("   ", fault)
            if len(faults) > 25:
                print("    ... %d more" % (len(faults) - 25))
            if err:
                print("    error stream:", err[:600].replace("\n", "\n      "))
        else:
            print("ok   %s" % c["name"])
    written = check_written_landxml(binary)
    if written:
        failed += 1
        print("FAIL routes B and C written as LandXML and read by ElementTree")
        for fault in written[:25]:
            print("   ", fault)
    else:
        print("ok   routes B and C written as LandXML and read by ElementTree")
    print("%d cases, %d failed; %d numeric cells compared; largest difference of a printed value from the "
          "exact one: %.2g m, %.2g° (the printed rounding is half a unit of 1e-4 m, 1e-6°)" % (len(cases), failed, report.get("cells", 0), report.get("length", 0.0),
                             report.get("angle", 0.0)))
    return 1 if failed else 0


# ---- Self-test of the independent computation ------------------------------------------------


def fresnel_decimal(radius, length, s, digits=50):
    """The clothoid from a straight (A² = R·L) at s, by the Fresnel power series in
    `digits`-digit decimals: x = Σ (-1)^n s^(4n+1) / ((4n+1)(2n)!(2A²)^2n), y likewise."""
    getcontext().prec = digits
    s = Decimal(repr(s))
    two_a2 = 2 * Decimal(repr(radius)) * Decimal(repr(length))
    x = y = Decimal(0)
    n = 0
    while True:
        tx = (-1) ** n * s ** (4 * n + 1) / ((4 * n + 1) * math.factorial(2 * n) * two_a2 ** (2 * n))
        ty = (-1) ** n * s ** (4 * n + 3) / ((4 * n + 3) * math.factorial(2 * n + 1) * two_a2 ** (2 * n + 1))
        x += tx
        y += ty
        n += 1
        if abs(tx) + abs(ty) < Decimal(10) ** (-30):
            break
    return float(x), float(y)


def simpson(f, a, b, eps, whole=None, depth=0):
    m = (a + b) / 2
    fa, fm, fb = f(a), f(m), f(b)
    if whole is None:
        whole = (b - a) / 6 * (fa + 4 * fm + fb)
    lm, rm = (a + m) / 2, (m + b) / 2
    left = (m - a) / 6 * (fa + 4 * f(lm) + fm)
    right = (b - m) / 6 * (fm + 4 * f(rm) + fb)
    if depth > 40 or abs(left + right - whole) <= 15 * eps:
        return left + right + (left + right - whole) / 15
    return simpson(f, a, m, eps / 2, left, depth + 1) + simpson(f, m, b, eps / 2, right, depth + 1)


def selftest():
    worst = 0.0

    def near(what, got, want, tol):
        nonlocal worst
        ok = abs(got - want) <= tol
        print("%-4s %-58s %.10g vs %.10g (tol %g)" % ("ok" if ok else "FAIL", what, got, want, tol))
        if not ok:
            worst = max(worst, 1)
        return ok

    # Published clothoid, R ∞ → 50, L = 100.
    published = {20: (19.9968, 0.266636), 40: (39.8977, 2.12944), 60: (59.2271, 7.13362),
                 80: (76.7848, 16.5738), 100: (90.4523, 31.0268)}
    # The printed x at 100 (90.4523) is 1.24e-4 below the Fresnel series' 90.452424:
    # held to 1.5e-4 there, to 1e-4 elsewhere, and to 1e-9 against the series.
    for s, (x, y) in published.items():
        z, _ = G.advance(0j, 0.0, 0.0, 1 / (50 * 100), s)
        near("clothoid R50 L100 x at %d" % s, z.real, x, 1.5e-4 if s == 100 else 1e-4)
        near("clothoid R50 L100 y at %d" % s, z.imag, y, 1e-4)
        fx, fy = fresnel_decimal(50, 100, float(s))
        near("clothoid R50 L100 x at %d (Fresnel, 50 digits)" % s, z.real, fx, 1e-9)
        near("clothoid R50 L100 y at %d (Fresnel, 50 digits)" % s, z.imag, fy, 1e-9)
    # 2,000 m turning 180°: against the Fresnel series in 50 digits.
    radius = 2000 / (2 * math.pi)
    for s in (500.0, 1234.5, 2000.0):
        z, th = G.advance(0j, 0.0, 0.0, 1 / (radius * 2000), s)
        x, y = fresnel_decimal(radius, 2000, s)
        near("clothoid 2000 m / 180° x at %g (Fresnel, 50 digits)" % s, z.real, x, 1e-9)
        near("clothoid 2000 m / 180° y at %g (Fresnel, 50 digits)" % s, z.imag, y, 1e-9)
    # An ovoid (300 → 60 m, 400 m, turning left) against adaptive Simpson.
    k0, k1, length, theta0 = -1 / 300, -1 / 60, 400.0, 1.234
    rate = (k1 - k0) / length
    z, _ = G.advance(0j, theta0, k0, rate, length)

    def heading(t):
        return theta0 + k0 * t + rate * t * t / 2

    x = simpson(lambda t: math.cos(heading(t)), 0, length, 1e-13)
    y = simpson(lambda t: math.sin(heading(t)), 0, length, 1e-13)
    near("ovoid 300→60 over 400 m x (adaptive Simpson)", z.real, x, 1e-9)
    near("ovoid 300→60 over 400 m y (adaptive Simpson)", z.imag, y, 1e-9)
    # Shift and lengthening: the exact clothoid against the textbook series at an
    # ordinary radius (within 0.1 mm), and centimetres apart at Ls/R = 1.
    for radius, ls, tol in ((800, 120, 1e-4), (150, 150, None)):
        e = G.transition_end(radius, ls)
        p = ls ** 2 / (24 * radius) - ls ** 4 / (2688 * radius ** 3)
        q = ls / 2 - ls ** 3 / (240 * radius ** 2)
        if tol:
            near("p of R%d Ls%d, exact against series" % (radius, ls), e["p"], p, tol)
            near("q of R%d Ls%d, exact against series" % (radius, ls), e["q"], q, tol)
        else:
            print("     p, q of R%d Ls%d: exact %.5f, %.5f; series %.5f, %.5f" % (radius, ls, e["p"], e["q"], p, q))
    # The symmetric curve's T by the textbook form with the exact p, q.
    for alpha in (25.4, 160.3):
        radius, ls = (800, 120) if alpha < 100 else (120, 60)
        t1, t2 = synthetic_tangents(alpha, radius, ls, ls)
        e = G.transition_end(radius, ls)
        near("T of α %g° (R+p)·tan(α/2)+q" % alpha, t1, (radius + e["p"]) * math.tan(alpha / 2 * DEG) + e["q"], 1e-8)
        near("T2 = T1 when symmetric, α %g°" % alpha, t2, t1, 1e-8)
    # Asymmetric: the textbook T1, T2 with the exact p, q.
    alpha, radius, ls1, ls2 = -40.25, 600, 150, 100
    t1, t2 = synthetic_tangents(alpha, radius, ls1, ls2)
    e1, e2 = G.transition_end(radius, ls1), G.transition_end(radius, ls2)
    a = abs(alpha) * DEG
    near("asymmetric T1 textbook form", t1,
         (radius + e1["p"]) * math.tan(a / 2) + e1["q"] - (e1["p"] - e2["p"]) / math.sin(a), 1e-8)
    near("asymmetric T2 textbook form", t2,
         (radius + e2["p"]) * math.tan(a / 2) + e2["q"] + (e1["p"] - e2["p"]) / math.sin(a), 1e-8)
    # Published spiral curve (feet): Ts 346.15, Es 92.58, Lc 207.34, p 5.53, k 99.63.
    delta = 77 + 47 / 60 + 44.8 / 3600
    t1, _ = synthetic_tangents(delta, 300, 200, 200)
    c = G.jd_curve(-100 + 0j, 0j, 100 * cmath.exp(1j * delta * DEG), 300, 200, 200)
    near("published spiral Ts 346.15", c["t1"], 346.15, 0.005)
    near("published spiral Es 92.58", c["external"], 92.58, 0.005)
    near("published spiral Lc 207.34", c["arc"], 207.34, 0.005)
    near("published spiral p 5.53", c["p1"], 5.53, 0.005)
    near("published spiral k 99.63", c["q1"], 99.63, 0.005)
    e = G.transition_end(300, 200)
    near("published spiral Xc 197.79", e["x"], 197.79, 0.005)
    near("published spiral Yc 22.05", e["y"], 22.05, 0.005)
    # Published circular curve: α 43°36′, R 300: T 119.99, L 228.29, E 23.11, J 11.69.
    c = G.jd_curve(-100 + 0j, 0j, 100 * cmath.exp(1j * 43.6 * DEG), 300, 0, 0)
    near("published circle T 119.99", c["t1"], 119.99, 0.005)
    near("published circle L 228.29", c["length"], 228.29, 0.005)
    near("published circle E 23.11", c["external"], 23.11, 0.005)
    near("published circle J 11.69", c["correction"], 11.69, 0.005)
    # Published element table: each row's integrated end against the next row's
    # printed start (0.4 mm, 1e-7°) and the printed end.
    pe = published_elements()
    for e, (st0, x, y, az) in zip(pe["plan"].elements, pe["given"]):
        near("published elements start station %g" % st0, e.start, st0, 1e-9)
        near("published elements start X at %g" % st0, e.z0.real, x, 4e-4)
        near("published elements start Y at %g" % st0, e.z0.imag, y, 4e-4)
        near("published elements azimuth at %g" % st0, (e.theta0 / DEG) % 360, az, 1e-7)
    zend, thend, _ = pe["plan"].pose(pe["plan"].end)
    # The end chains the rows' rounding, as the starts do: 0.4 mm.
    near("published elements end X 39269.5055", zend.real, 39269.5055, 4e-4)
    near("published elements end Y 69417.3477", zend.imag, 69417.3477, 4e-4)
    near("published elements end azimuth 300.7943356", (thend / DEG) % 360, 300.7943356, 1e-7)
    # The inverse: feet of points set out from known stations and offsets.
    b = element_route_b()
    for d, off in ((100.0, 5.0), (500.0, -20.0), (1300.0, 7.7), (3800.0, -25.0), (4100.0, 12.0)):
        p, _ = b["plan"].point(d, off)
        s, o, _ = b["plan"].feet(p)[0]
        near("inverse station of %g, %g" % (d, off), s, d, 1e-9)
        near("inverse offset of %g, %g" % (d, off), o, off, 1e-9)
    print("selftest:", "FAILED" if worst else "all within tolerance")
    return 1 if worst else 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "generate":
        generate()
        return 0
    if len(argv) >= 3 and argv[1] == "check":
        return check(os.path.abspath(argv[2]))
    if len(argv) >= 2 and argv[1] == "selftest":
        return selftest()
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
