"""cheheng-route structures against an independent computation.

    /usr/bin/python3 check_structures.py CHEHENG_ROUTE

Lays out a route the program's tests do not otherwise use (two curves with
transitions, one turning right and one left, stationed from K2+000, with a profile
and a cross-section), puts on it piers, abutments and culverts at stations on its
straights, transitions and arcs, at skews from 40° to 140° in both skew conventions
and radial, writes their table as a designer's CSV, runs the program and compares
every point it writes with the one computed here: the route's geometry from
../../route/independent/geometry.py (which shares no code with the program), the
structure frames from the two skew formulas as surveying practice writes them,

    斜交斜做: X = X' + d2·cos α / sin β + d1·cos(α + β),  Y = Y' + d2·sin α / sin β + d1·sin(α + β)
    斜交正做: X = X' + d2·sin(α + β) + d1·cos(α + β),     Y = Y' − d2·cos(α + β) + d1·sin(α + β)

the points' stations and offsets by the independent inverse, their elevations from
the independent profile and cross-section. Tolerance: 0.1 mm plus half a unit of
the last digit printed. Standard library only. Deterministic (a fixed seed).
"""
import cmath
import csv
import io
import math
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "route", "independent"))

import geometry as G  # noqa: E402

DEG = G.DEG
TOLERANCE = 1e-4 + 0.5e-4
START = 2000.0


def route():
    """BP, JD1 (38° right, R 650, Ls 110 and 110), JD2 (52° left, R 420, Ls 90 and
    70), EP; coordinates to the millimetre as a table prints them."""
    bp = complex(3401234.567, 498765.432)
    legs = [(900.0, 57.3), (1100.0, 95.3), (800.0, 43.3)]
    points = [bp]
    for length, az in legs:
        points.append(points[-1] + length * cmath.exp(1j * az * DEG))
    points = [complex(round(p.real, 3), round(p.imag, 3)) for p in points]
    rows = [dict(name="BP", point=points[0], radius=0, ls1=0, ls2=0),
            dict(name="JD1", point=points[1], radius=650, ls1=110, ls2=110),
            dict(name="JD2", point=points[2], radius=420, ls1=90, ls2=70),
            dict(name="EP", point=points[3], radius=0, ls1=0, ls2=0)]
    return rows, G.JdRoute(rows, START)


def structures(plan, rng):
    """Structure rows as the table takes them: dicts of column → value."""
    out = []
    for i in range(16):
        name = ("HD%d" if i % 4 == 3 else "P%d") % i
        station = round(rng.uniform(plan.start + 40, plan.end - 40), 3)
        skew = 90.0 if i % 3 == 0 else round(rng.uniform(40, 140), 4)
        layouts = ["斜交正做", "径向", "斜交斜做"] if skew == 90 else ["斜交斜做", "斜交正做"]
        layout = layouts[i % len(layouts)]
        offset = 0.0 if i % 2 == 0 else round(rng.uniform(-4, 4), 3)
        head = {"构造物": name, "桩号": station, "偏距": offset, "右夹角": skew, "布置": layout}
        parts = []
        if name.startswith("HD"):
            wings_out = 0.0 if i % 8 == 7 else round(rng.uniform(3, 7), 3)
            parts.append({"部件": "涵洞", "进口": -round(rng.uniform(8, 20), 3), "出口": round(rng.uniform(8, 20), 3),
                          "涵宽": round(rng.uniform(1.5, 4), 3), "进口翼墙角": round(rng.uniform(15, 45), 2),
                          "进口翼墙长": round(rng.uniform(3, 7), 3), "出口翼墙角": round(rng.uniform(15, 45), 2),
                          "出口翼墙长": wings_out})
        else:
            rows_, cols = rng.randint(1, 3), rng.randint(1, 4)
            rs, cs = round(rng.uniform(2.5, 6), 2), round(rng.uniform(2.5, 6), 2)
            c1, c2 = round(rng.uniform(-1, 1), 2), round(rng.uniform(-1, 1), 2)
            grid = {"部件": "桩基", "d1": c1, "d2": c2, "行数": rows_, "列数": cols, "行距": rs, "列距": cs}
            if i % 2:
                grid["顶高程"] = round(rng.uniform(80, 120), 3)
            cap = {"部件": "承台", "d1": c1, "d2": c2, "长": round((cols - 1) * cs + rng.uniform(2, 3), 3),
                   "宽": round((rows_ - 1) * rs + rng.uniform(2, 3), 3)}
            if i % 4 == 1:
                cap["底高程"] = round(rng.uniform(80, 120), 3)
            parts += [grid, cap]
            if i % 5 == 0:
                parts += [{"部件": "台背", "d1": -6.5, "d2": 2.0, "d1终": 6.5, "d2终": 2.0},
                          {"部件": "翼墙", "名称": "左翼墙", "d1": -6.5, "d2": 2.0, "d1终": -10.0, "d2终": -3.5}]
        out.append((head, parts))
    return out


COLUMNS = ["构造物", "桩号", "偏距", "右夹角", "布置", "部件", "名称", "d1", "d2", "长", "宽", "行数", "列数", "行距",
           "列距", "d1终", "d2终", "进口", "出口", "涵宽", "进口翼墙角", "进口翼墙长", "出口翼墙角", "出口翼墙长",
           "顶高程", "底高程"]


def write_table(path, table):
    with open(path, "w", encoding="gbk", newline="") as f:
        w = csv.writer(f, lineterminator="\r\n")
        w.writerow(COLUMNS)
        for head, parts in table:
            first = dict(head)
            first.update(parts[0])
            w.writerow([first.get(c, "") for c in COLUMNS])
            for p in parts[1:]:
                row = {"构造物": head["构造物"]}
                row.update(p)
                w.writerow([row.get(c, "") for c in COLUMNS])


def expected_points(plan, profile, sections, table):
    """name → (part, station, offset, x, y, h, source, d1, d2)."""
    out = {}
    for head, parts in table:
        name = head["构造物"]
        radial = head["布置"] == "径向"
        skewed = head["布置"] == "斜交斜做"
        beta = 90.0 if radial else head["右夹角"]
        axis, theta = plan.point(head["桩号"], head["偏距"], beta)
        a, b = theta, beta * DEG

        def place(d1, d2):
            if skewed:
                x = axis.real + d2 * math.cos(a) / math.sin(b) + d1 * math.cos(a + b)
                y = axis.imag + d2 * math.sin(a) / math.sin(b) + d1 * math.sin(a + b)
            else:
                x = axis.real + d2 * math.sin(a + b) + d1 * math.cos(a + b)
                y = axis.imag - d2 * math.cos(a + b) + d1 * math.sin(a + b)
            return complex(x, y)

        points = [(name, "轴线", 0.0, 0.0, None, None)]  # name, part, d1, d2, ground, part's row
        for p in parts:
            kind = p["部件"]
            label = p.get("名称") or kind
            if kind == "桩基":
                prefix = name + ("-" + p["名称"] if p.get("名称") else "")
                for r in range(1, p["行数"] + 1):
                    for c in range(1, p["列数"] + 1):
                        points.append(("%s-%d-%d" % (prefix, r, c), label,
                                       p["d1"] + (c - (p["列数"] + 1) / 2) * p["列距"],
                                       p["d2"] + (r - (p["行数"] + 1) / 2) * p["行距"], None, p))
            elif kind in ("承台", "基础"):
                h1, h2 = p["长"] / 2, p["宽"] / 2
                for k, (s1, s2) in enumerate(((-1, -1), (1, -1), (1, 1), (-1, 1)), start=1):
                    points.append(("%s-%s-%d" % (name, label, k), label, p["d1"] + s1 * h1, p["d2"] + s2 * h2, None, p))
            elif kind in ("台背", "翼墙"):
                points.append(("%s-%s-1" % (name, label), label, p["d1"], p["d2"], None, p))
                points.append(("%s-%s-2" % (name, label), label, p["d1终"], p["d2终"], None, p))
            elif kind == "涵洞":
                half = p["涵宽"] / 2
                ends = (("进口", p["进口"], p["出口"]), ("出口", p["出口"], p["进口"]))
                for end, d1, other in ends:
                    points.append(("%s-%s" % (name, end), label, d1, 0.0, None, p))
                for end, d1, other in ends:
                    outward = cmath.exp(1j * (a + b)) * (1 if d1 > other else -1)
                    for k, side in ((1, -1), (2, 1)):
                        root = place(d1, side * half)
                        points.append(("%s-%s-%d" % (name, end, k), label, d1, side * half, None, p))
                        length, angle = p[end + "翼墙长"], p[end + "翼墙角"] * DEG
                        if length > 0:
                            # Away from the barrel: towards the corner's side of the
                            # axis, square to it (+d2 lies at α + β − 90°).
                            across = cmath.exp(1j * (a + b - side * math.pi / 2))
                            tip = root + length * (math.cos(angle) * outward + math.sin(angle) * across)
                            points.append(("%s-%s八字墙-%d" % (name, end, k), label, None, None, tip, p))
        for pname, part, d1, d2, ground, row in points:
            g = ground if ground is not None else place(d1, d2)
            feet = plan.feet(g, 90, 200)
            s, o, _ = feet[0]
            if row and row.get("顶高程") is not None:
                h, source = row["顶高程"], "顶面"
            elif row and row.get("底高程") is not None:
                h, source = row["底高程"], "底面"
            else:
                zc = profile.elevation(s)
                drop = sections.drop(s, o)
                h, source = (None, "") if zc is None or drop is None else (zc - drop, "设计高程")
            out[pname] = (part, s, o, g.real, g.imag, h, source, d1, d2)
    return out


def main(binary):
    rows, jd = route()
    plan = jd.plan
    rng = random.Random(27)
    table = structures(plan, rng)
    # A crest and a sag; a crown of 2 % on 14 m each side, superelevated 4 % on the first curve.
    pvis = [(START, 312.5, 0, "parabola"), (START + 1100, 331.2, 12000, "parabola"),
            (START + 2100, 318.0, 9000, "parabola"), (plan.end, 326.4, 0, "parabola")]
    profile = G.Profile(pvis)
    sections = G.Sections([(START, 14, 2.0, 14, 2.0), (START + 700, 14, 2.0, 14, 2.0),
                           (START + 800, 14, -4.0, 14, 4.0), (START + 1200, 14, -4.0, 14, 4.0),
                           (START + 1300, 14, 2.0, 14, 2.0)])
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "jd.csv"), "w", encoding="utf-8-sig", newline="") as f:
            f.write("交点号,X,Y,桩号,R,Ls1,Ls2\r\n")
            for r in rows:
                f.write("%s,%.3f,%.3f,%s,%s,%s,%s\r\n" % (r["name"], r["point"].real, r["point"].imag,
                                                          "K2+000" if r["name"] == "BP" else "",
                                                          r["radius"] or "", r["ls1"] or "", r["ls2"] or ""))
        with open(os.path.join(tmp, "profile.csv"), "w", encoding="utf-8", newline="") as f:
            f.write("桩号,高程,R\n" + "".join("%.3f,%.3f,%g\n" % (d, z, r) for d, z, r, _ in pvis))
        with open(os.path.join(tmp, "sections.csv"), "w", encoding="utf-8", newline="") as f:
            f.write("桩号,左宽,左横坡,右宽,右横坡\n" + "".join("%.3f,%g,%g,%g,%g\n" % s for s in sections.rows))
        write_table(os.path.join(tmp, "构造物.csv"), table)
        # CHEHENG_EMULATOR: what runs the program of a cross-build here (Wine).
        emulator = os.environ.get("CHEHENG_EMULATOR", "").split()
        run = subprocess.run(emulator + [binary, "structures", "--jd", "jd.csv", "--profile", "profile.csv", "--sections",
                              "sections.csv", "--structures", "构造物.csv"], capture_output=True, cwd=tmp, timeout=60)
    out, err = run.stdout.decode("utf-8"), run.stderr.decode("utf-8")
    faults = []
    if run.returncode != 0:
        faults.append("exit status %d: %s" % (run.returncode, err[:500]))
    want = expected_points(plan, profile, sections, table)
    got = {}
    lines = list(csv.reader(io.StringIO(out)))
    header = lines[0] if lines else []
    for row in lines[1:]:
        got[row[2]] = dict(zip(header, row))
    if set(got) != set(want):
        faults.append("points %s missing, %s not expected" % (sorted(set(want) - set(got))[:10],
                                                               sorted(set(got) - set(want))[:10]))
    largest = 0.0
    designed = 0
    for name, (part, s, o, x, y, h, source, d1, d2) in want.items():
        g = got.get(name)
        if g is None:
            continue
        checks = [("桩号", s), ("偏距", o), ("X", x), ("Y", y)]
        if d1 is not None:
            checks += [("d1", d1), ("d2", d2)]
        if h is not None:
            checks.append(("H", h))
        elif g["H"] != "":
            faults.append("%s H %s, expected none" % (name, g["H"]))
        for column, value in checks:
            diff = abs(float(g[column]) - value)
            largest = max(largest, diff)
            if diff > TOLERANCE:
                faults.append("%s %s: %s, expected %.6f (off by %.3g)" % (name, column, g[column], value, diff))
        if g["部件"] != part or g["高程说明"] != source:
            faults.append("%s: part %s source %s, expected %s %s" % (name, g["部件"], g["高程说明"], part, source))
        designed += source == "设计高程"
        if float(g["往返差"]) > TOLERANCE:
            faults.append("%s: round trip %s" % (name, g["往返差"]))
        if g["闭合差"] and float(g["闭合差"]) != 0:
            faults.append("%s: closure %s" % (name, g["闭合差"]))
    caps = sum(1 for _, parts in table for p in parts if p["部件"] == "承台")
    closures = err.count("绕行一周闭合差 0.0000 m，边长与设计最大差 0.0000 m")
    if closures != caps:
        faults.append("%d caps closed on the error stream, expected %d:\n%s" % (closures, caps, err[:800]))
    for f in faults[:40]:
        print("FAIL", f)
    print("%d structures, %d points (%d with the road's design elevation) compared; largest difference of a "
          "printed value from the independent one: %.2g m; %d faults" % (len(table), len(want), designed, largest,
                                                                       len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
