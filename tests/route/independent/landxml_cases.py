"""LandXML files with the traits of real exports, and what every point of them must be.

A design program lays each element out from where it wants it, writes its points
rounded to the file's decimals, and leaves between one element and the next what
its own arithmetic left: angle breaks of 1" to 30", gaps of up to a millimetre.
design_alignment() does the same here: each element starts at the previous end
moved by a gap and turned by a break. The file then holds the rounded points.

own_points() reads the elements back as the file's own points give them, with
nothing carried from one element to the next: a Line from Start to End, a Curve
from Start, Center and End (radius Center-Start, length from the swept angle), a
Spiral from Start, the direction to its PI, its radii and its length (or A, with
A^2 = L*R1*R2/|R1-R2|). Stations: each element's staStart plus the distance along
it. Positions come from geometry.py's own integration (Taylor series of the
tangent's exponential), which shares nothing with the program.

The cases: `cheheng-route at` on four places of every element, on the centre line
and 12.5 m either side, within the check's 0.1 mm; the notes on the error stream.
"""

import cmath
import math
import os

import geometry as G

DEG = G.DEG
ARCSEC = DEG / 3600
US_FOOT = 1200.0 / 3937.0


def r6(v):
    return round(v, 6)


def point_text(z, scale=1.0):
    return "%.6f %.6f" % (z.real / scale, z.imag / scale)


def rounded_point(z, scale=1.0):
    """The point as the file holds it, in metres: six decimals of the file's unit."""
    return complex(round(z.real / scale, 6) * scale, round(z.imag / scale, 6) * scale)


# ---- Laying out a design --------------------------------------------------------------


def curvature(radius, turn):
    return 0.0 if radius is None else turn / radius


def design_alignment(start_point, start_azimuth, specs, breaks, gaps):
    """Elements laid out one after the other, each from the previous end moved by
    gaps[i] (metres, at an angle of its own) and turned by breaks[i] (arc seconds).

    specs: (kind, length, r0, r1, turn, options); radius None is a straight end.
    Returns dicts with the exact start and end of each element.
    """
    z, theta = start_point, start_azimuth * DEG
    out = []
    for i, (kind, length, r0, r1, turn, options) in enumerate(specs):
        if i > 0:
            gap = gaps[(i - 1) % len(gaps)]
            z += gap * cmath.exp(1j * (theta + 1.3 * i))
            theta += breaks[(i - 1) % len(breaks)] * ARCSEC
        k0, k1 = curvature(r0, turn), curvature(r1, turn)
        if length > 0:
            end, end_theta = G.advance(z, theta, k0, (k1 - k0) / length, length)
        else:
            end, end_theta = z, theta
        out.append(dict(kind=kind, length=length, r0=r0, r1=r1, turn=turn, k0=k0, k1=k1, start=z, theta=theta,
                        end=end, end_theta=end_theta, options=options))
        z, theta = end, end_theta
    return out


def pi_of(e):
    """The tangents' intersection of an element turning under 180 degrees."""
    u0, u1 = cmath.exp(1j * e["theta"]), cmath.exp(1j * e["end_theta"])
    # start + t*u0 = end - s*u1: solve the 2x2 system for t.
    d = e["end"] - e["start"]
    det = u0.real * (-u1.imag) - u0.imag * (-u1.real)
    t = (d.real * (-u1.imag) - d.imag * (-u1.real)) / det
    return e["start"] + t * u0


# ---- Writing the file -------------------------------------------------------------------


def radius_text(r, scale):
    return "INF" if r is None else "%.6f" % (r / scale)


def element_xml(e, station, scale):
    """One element as a design program writes it, in the file's unit."""
    opts = e["options"]
    rot = "cw" if e["turn"] > 0 else "ccw"
    sta = ' staStart="%.6f"' % (station / scale)
    if e["kind"] == "Line":
        return ('<Line%s length="%.6f"><Start>%s</Start><End>%s</End></Line>'
                % (sta, e["length"] / scale, point_text(e["start"], scale), point_text(e["end"], scale)))
    if e["kind"] == "Curve":
        r = e["r0"]
        centre = e["start"] + e["turn"] * r * 1j * cmath.exp(1j * e["theta"])
        attributes = 'rot="%s" crvType="arc" radius="%.6f" length="%.6f"%s' % (rot, r / scale, e["length"] / scale, sta)
        inner = "<Start>%s</Start><Center>%s</Center><End>%s</End>" % (
            point_text(e["start"], scale), point_text(centre, scale), point_text(e["end"], scale))
        if e["length"] > 0 and e["length"] / r < math.pi * 0.9:
            inner += "<PI>%s</PI>" % point_text(pi_of(e), scale)
        return "<Curve %s>%s</Curve>" % (attributes, inner)
    length = "" if opts.get("constant_only") else ' length="%.6f"' % (e["length"] / scale)
    attributes = 'rot="%s" spiType="clothoid"%s radiusStart="%s" radiusEnd="%s"%s' % (
        rot, length, radius_text(e["r0"], scale), radius_text(e["r1"], scale), sta)
    if opts.get("constant_only") or opts.get("constant"):
        # A (a length in the file's unit): A^2 = L / |1/R2 - 1/R1|.
        a = math.sqrt((e["length"] / scale) / abs(e["k1"] - e["k0"]) / scale)
        attributes += ' constant="%.6f"' % a
    return '<Spiral %s><Start>%s</Start><PI>%s</PI><End>%s</End></Spiral>' % (
        attributes, point_text(e["start"], scale), point_text(pi_of(e), scale), point_text(e["end"], scale))


def profile_xml(pvis, scale):
    """pvis: (station, elevation, tag, attributes) in metres."""
    out = ['<Profile name="纵断面"><ProfAlign name="设计线">']
    for d, z, tag, attributes in pvis:
        text = "%.6f %.6f" % (d / scale, z / scale)
        attrs = "".join(' %s="%.6f"' % (k, v / scale) for k, v in attributes)
        out.append("<%s%s>%s</%s>" % (tag, attrs, text, tag))
    out.append("</ProfAlign></Profile>")
    return "\n".join(out)


def landxml_file(path, alignments, scale=1.0):
    units = ('<Imperial linearUnit="USSurveyFoot" angularUnit="decimal degrees" directionUnit="decimal degrees"/>'
             if scale != 1.0 else
             '<Metric linearUnit="meter" angularUnit="decimal degrees" directionUnit="decimal degrees"/>')
    parts = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2" version="1.2">',
             "<Units>%s</Units>" % units, '<Application name="路线设计"/>', "<Alignments>"]
    for a in alignments:
        total = a["stations"][-1] + a["elements"][-1]["length"] - a["start_station"]
        parts.append('<Alignment name="%s" length="%.6f" staStart="%.6f">' % (
            a["name"], total / scale, a["start_station"] / scale))
        parts.append("<CoordGeom>")
        for e, station in zip(a["elements"], a["stations"]):
            parts.append(element_xml(e, station, scale))
        parts.append("</CoordGeom>")
        if a.get("profile"):
            parts.append(profile_xml(a["profile"], scale))
        parts.append("</Alignment>")
    parts += ["</Alignments>", "</LandXML>"]
    with open(path, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(parts) + "\n")


# ---- Reading the file's own points ----------------------------------------------------------


def own_points(a, scale=1.0):
    """The plan as the file's own rounded points give it (geometry.Plan), with the
    stations of the file; elements shorter than 1 mm left out."""
    elements = []
    for e, station in zip(a["elements"], a["stations"]):
        s = rounded_point(e["start"], scale)
        end = rounded_point(e["end"], scale)
        station = round(station / scale, 6) * scale
        if e["kind"] == "Line":
            length = abs(end - s)
            if length < 1e-3:
                continue
            elements.append(G.Element(station, length, s, cmath.phase(end - s), 0.0, 0.0))
        elif e["kind"] == "Curve":
            r = e["r0"]
            c = rounded_point(e["start"] + e["turn"] * r * 1j * cmath.exp(1j * e["theta"]), scale)
            radius = abs(c - s)
            # The tangent is square to the radius; the sweep turns from Start to End.
            theta = cmath.phase((s - c) * (1j * e["turn"]))
            sweep = (e["turn"] * (cmath.phase(end - c) - cmath.phase(s - c))) % (2 * math.pi)
            length = radius * sweep
            if length < 1e-3:
                continue
            k = e["turn"] / radius
            elements.append(G.Element(station, length, s, theta, k, k))
        else:
            pi = rounded_point(pi_of(e), scale)
            r0 = None if e["r0"] is None else round(e["r0"] / scale, 6) * scale
            r1 = None if e["r1"] is None else round(e["r1"] / scale, 6) * scale
            k0, k1 = curvature(r0, e["turn"]), curvature(r1, e["turn"])
            if e["options"].get("constant_only"):
                # L = A^2 * |1/R2 - 1/R1|, from the A and the radii the file gives.
                a_file = round(math.sqrt((e["length"] / scale) / abs(e["k1"] - e["k0"]) / scale), 6)
                length = a_file * a_file * scale * scale * abs(k1 - k0)
            else:
                length = round(e["length"] / scale, 6) * scale
            elements.append(G.Element(station, length, s, cmath.phase(pi - s), k0, k1))
    first = round(a["start_station"] / scale, 6) * scale
    elements[0].start = first
    return G.Plan(elements)


# ---- The alignments -------------------------------------------------------------------------


def stations_of(elements, start):
    """The design's staStart of each element: its running length."""
    out, d = [], start
    for e in elements:
        out.append(d)
        d += e["length"]
    return out


BREAKS = [17.8, -4.0, 1.0, 30.0, -9.0, 2.5, -22.0, 12.0]  # arc seconds
GAPS = [0.0009, 0.0003, 0.0, 0.0007, 0.001, 0.0002, 0.0005]  # metres


def main_line():
    """A long line: straights, full and partial spirals (curvature jumps between an
    arc and the spiral after it), a spiral given by its A only, a reverse curve."""
    specs = [
        ("Line", 1231.4567, None, None, 0, {}),
        ("Spiral", 150.0, None, 900.0, 1, {"constant": True}),
        ("Curve", 412.3456, 900.0, 900.0, 1, {}),
        ("Spiral", 120.0, 700.0, 350.0, 1, {}),  # partial, and a jump from 900 to 700
        ("Curve", 233.21, 350.0, 350.0, 1, {}),
        ("Spiral", 110.0, 350.0, None, 1, {"constant_only": True}),
        ("Line", 2012.34, None, None, 0, {}),
        ("Spiral", 90.0, None, 500.0, -1, {}),
        ("Curve", 345.678, 500.0, 500.0, -1, {}),
        ("Spiral", 90.0, 500.0, None, -1, {}),
        ("Spiral", 80.0, None, 450.0, 1, {}),  # reverse, no straight between
        ("Curve", 198.7654, 450.0, 450.0, 1, {}),
        ("Spiral", 80.0, 450.0, None, 1, {}),
        ("Line", 1804.1234, None, None, 0, {}),
    ]
    elements = design_alignment(complex(3412345.678912, 512345.678912), 57.123456, specs, BREAKS, GAPS)
    start = 12345.678
    stations = stations_of(elements, start)
    end = stations[-1] + elements[-1]["length"]
    # 100 PVIs every ~70 m, grades changing by a few percent, parabolas by length
    # only and circles, some by radius, some by length only.
    pvis = []
    n = 100
    step = (end - start) / (n - 1)
    for i in range(n):
        d = start + i * step if i < n - 1 else end
        z = 412.5 + 6.0 * math.sin(i * 0.9) + 0.01 * i
        pvis.append([d, z, "PVI", []])
    grades = [(pvis[i + 1][1] - pvis[i][1]) / (pvis[i + 1][0] - pvis[i][0]) for i in range(n - 1)]
    for i in range(1, n - 1):
        change = abs(grades[i] - grades[i - 1])
        if change < 1e-4:
            continue
        half = 0.4 * step  # the curve takes at most 80 % of the shorter run either side
        if i % 3 == 0:
            length = 2 * half * 0.9
            pvis[i][2:] = ["ParaCurve", [("length", round(length, 3))]]
        elif i % 3 == 1:
            radius = round(2 * half * 0.9 / change, 0)
            pvis[i][2:] = ["CircCurve", [("radius", radius)]]
        else:
            length = 2 * half * 0.85
            pvis[i][2:] = ["CircCurve", [("length", round(length, 3))]]
    return dict(name="主线 K线", start_station=start, elements=elements, stations=stations, profile=pvis)


def ramp():
    """A ramp that starts with a Curve of length 0 (Start = End) and a short
    straight of 0.4 mm, as design programs write them, then a loop."""
    specs = [
        ("Curve", 0.0, 60.0, 60.0, 1, {}),
        ("Line", 0.0004, None, None, 0, {}),
        ("Line", 85.0, None, None, 0, {}),
        ("Spiral", 60.0, None, 60.0, -1, {}),
        ("Curve", 140.0, 60.0, 60.0, -1, {}),
        ("Spiral", 45.0, 60.0, 150.0, -1, {}),
        ("Spiral", 55.0, 150.0, None, -1, {}),
        ("Line", 64.321, None, None, 0, {}),
    ]
    elements = design_alignment(complex(3412000.5, 512900.25), 301.5, specs, [5.0, -30.0, 1.5, 20.0], GAPS[1:])
    return dict(name="A匝道", start_station=0.0, elements=elements, stations=stations_of(elements, 0.0))


def profile_expected(pvis, scale=1.0):
    rows = []
    for i, (d, z, tag, attributes) in enumerate(pvis):
        d, z = round(d / scale, 6) * scale, round(z / scale, 6) * scale
        rows.append([d, z, tag, dict((k, round(v / scale, 6) * scale) for k, v in attributes)])
    out = []
    for i, (d, z, tag, attributes) in enumerate(rows):
        radius, kind = 0.0, "parabola"
        if tag != "PVI":
            g1 = (z - rows[i - 1][1]) / (d - rows[i - 1][0])
            g2 = (rows[i + 1][1] - z) / (rows[i + 1][0] - d)
            if tag == "ParaCurve":
                radius = attributes["length"] / abs(g2 - g1)
            else:
                kind = "circle"
                radius = attributes.get("radius") or attributes["length"] / abs(math.atan(g2) - math.atan(g1))
        out.append((d, z, radius, kind))
    return G.Profile(out)


def at_cases(plan, profile, at_row, stations):
    lines, expected = [], []
    for e in plan.elements:
        for f in (0.0005, 0.31, 0.69, 0.9995):
            # As the query writes it: six decimals, inside the element.
            d = round(e.start + f * e.length, 6)
            for offset in (-12.5, 0.0, 12.5):
                lines.append("%.6f %g" % (d, offset) if offset else "%.6f" % d)
                expected.append(at_row(plan, stations, d, offset, 90.0, profile, None))
    return lines, expected


def gen_landxml(cases, cases_dir, at_row):
    main, rp = main_line(), ramp()
    landxml_file(os.path.join(cases_dir, "design_export.xml"), [main, rp])
    landxml_file(os.path.join(cases_dir, "design_export_usft.xml"), [main], scale=US_FOOT)
    header = "station,offset,x,y,azimuth,z\n"
    for file, scale, alignment, name in (("design_export.xml", 1.0, main, "landxml_main"),
                                         ("design_export.xml", 1.0, rp, "landxml_ramp"),
                                         ("design_export_usft.xml", US_FOOT, main, "landxml_usft")):
        plan = own_points(alignment, scale)
        profile = profile_expected(alignment["profile"], scale) if alignment.get("profile") else None
        stations = G.Stations(plan.start, [])
        lines, expected = at_cases(plan, profile, at_row, stations)
        said = ["相邻线元最大间隙 0.0010 m（第5、6个线元之间", "最大折角 0°00′30.0″（第4、5个线元之间"]
        if alignment is rp:
            said = ["Curve（第1个线元，桩号 K0+000.000）、Line（第2个线元，桩号 K0+000.000）长度不足 1 mm，不是线元，未读入",
                    "相邻线元最大间隙 0.0010 m（第4、5个线元之间", "最大折角 0°00′30.0″（第6、7个线元之间"]
        if scale != 1.0:
            said = said + ["美国测量英尺"]
        # Those notes and nothing else: one line each (the unit, the skipped
        # elements, the joints), none from the road model row by row.
        count = 1 + (alignment is rp) + (scale != 1.0)
        cases.add(name, ["at", file, "--alignment", alignment["name"]], lines, header + "\n".join(expected) + "\n",
                  stderr=said, stderr_count=count, note="a design export read on its own points")


# ---- Dialects: the same designs written as other programs write them --------------------------
#
# The points are the design's; only the writing differs: namespaces of LandXML 1.0
# and 1.1 or none, attributes and children in other orders, points with an
# elevation or by pntRef to a CgPoints list, Curves without radius and length (or
# without a Center, by PI), Spirals without a PI (dirStart and dirEnd instead, in
# the file's angular unit), rot and spiType left out, the alignment's staStart
# left to its first element, Feature and Property elements, a ProfSurf beside the
# ProfAlign and a second Profile after the first. The expected points stay those
# of own_points().

ANGLE_UNITS = {"radians": 1.0, "grads": math.pi / 200, "decimal degrees": DEG}


def direction_text(theta, unit):
    """A direction as the file writes it: clockwise from north, in `unit`."""
    azimuth = theta % (2 * math.pi)
    if unit == "decimal dd.mm.ss":
        d = math.degrees(azimuth)
        deg = int(d)
        m = int((d - deg) * 60)
        s = round(((d - deg) * 60 - m) * 60, 5)
        return "%.9f" % (deg + m / 100 + s / 10000)
    return "%.10f" % (azimuth / ANGLE_UNITS[unit])


class Dialect:
    def __init__(self, reverse=False, elevation=False, pnt_ref=False, bare_curve=False, curve_by_pi=False,
                 spiral_dirs=False, no_rot=False, no_spitype=False, curve_by_chord=False, unit="decimal degrees"):
        self.reverse, self.elevation, self.pnt_ref = reverse, elevation, pnt_ref
        self.bare_curve, self.curve_by_pi, self.spiral_dirs = bare_curve, curve_by_pi, spiral_dirs
        self.no_rot, self.no_spitype, self.unit = no_rot, no_spitype, unit
        self.curve_by_chord = curve_by_chord  # Start, End, radius and rot only
        self.cg_points = []
        self.prefix = ""  # of the CgPoint names, one an alignment

    def point(self, name, z, scale):
        text = point_text(z, scale) + (" %.4f" % (100 + len(self.cg_points) * 0.01) if self.elevation else "")
        if self.pnt_ref:
            ref = "%sP%d" % (self.prefix, len(self.cg_points) + 1)
            self.cg_points.append('<CgPoint name="%s">%s</CgPoint>' % (ref, text))
            return '<%s pntRef="%s"/>' % (name, ref)
        return "<%s>%s</%s>" % (name, text, name)

    def element(self, tag, attributes, children):
        attributes = [a for a in attributes if a is not None]
        if self.reverse:
            attributes, children = attributes[::-1], children[::-1]
        attrs = "".join(' %s="%s"' % a for a in attributes)
        return "<%s%s>%s</%s>" % (tag, attrs, "".join(children), tag)


def dialect_element_xml(e, station, scale, d):
    rot = None if d.no_rot else ("rot", "cw" if e["turn"] > 0 else "ccw")
    sta = ("staStart", "%.6f" % (station / scale))
    feature = '<Feature code="设计"><Property label="来源" value="路线设计"/></Feature>'
    start, end = d.point("Start", e["start"], scale), d.point("End", e["end"], scale)
    if e["kind"] == "Line":
        return d.element("Line", [sta, ("length", "%.6f" % (e["length"] / scale))], [start, end, feature])
    if e["kind"] == "Curve":
        r = e["r0"]
        centre = e["start"] + e["turn"] * r * 1j * cmath.exp(1j * e["theta"])
        by_pi = d.curve_by_pi and 0 < e["length"] / r < math.pi * 0.9
        attributes = [rot, ("crvType", "arc"), sta]
        if not d.bare_curve:
            attributes += [("radius", "%.6f" % (r / scale)), ("length", "%.6f" % (e["length"] / scale))]
        children = [start]
        if d.curve_by_chord:
            pass
        elif by_pi:
            children.append(d.point("PI", pi_of(e), scale))
        else:
            children.append(d.point("Center", centre, scale))
        return d.element("Curve", attributes, children + [end, feature])
    attributes = [rot, None if d.no_spitype else ("spiType", "clothoid"), ("length", "%.6f" % (e["length"] / scale)),
                  ("radiusStart", radius_text(e["r0"], scale)), ("radiusEnd", radius_text(e["r1"], scale)), sta]
    if e["options"].get("constant_only"):
        a = math.sqrt((e["length"] / scale) / abs(e["k1"] - e["k0"]) / scale)
        attributes[2] = ("constant", "%.6f" % a)
    children = [start]
    if d.spiral_dirs:
        attributes += [("dirStart", direction_text(e["theta"], d.unit)),
                       ("dirEnd", direction_text(e["end_theta"], d.unit))]
    else:
        children.append(d.point("PI", pi_of(e), scale))
    return d.element("Spiral", attributes, children + [end])


def dialect_profile_xml(pvis, scale):
    out = ['<Profile name="地面线"><ProfSurf name="地面"><PntList2D>%.3f 400.0 %.3f 401.0</PntList2D></ProfSurf>'
           '<ProfAlign name="设计线">' % (pvis[0][0], pvis[-1][0])]
    for i, (d, z, tag, attributes) in enumerate(pvis):
        attrs = "".join(' %s="%.6f"' % (k, v / scale) for k, v in attributes)
        out.append('<%s desc="变坡点%d"%s>%.6f %.6f</%s>' % (tag, i, attrs, d / scale, z / scale, tag))
    out.append("</ProfAlign></Profile>")
    # A second profile, as a program writes a variant: not read.
    out.append('<Profile name="比选"><ProfAlign name="比选线"><PVI>%.6f 0</PVI><PVI>%.6f 1</PVI></ProfAlign>'
               "</Profile>" % (pvis[0][0] / scale, pvis[-1][0] / scale))
    return "\n".join(out)


def dialect_file(path, namespace, angular, alignments, broken=""):
    """alignments: (alignment, Dialect, write the alignment's staStart)."""
    head = ['<?xml version="1.0" encoding="UTF-8"?>',
            '<LandXML%s version="1.1">' % (' xmlns="%s"' % namespace if namespace else ""),
            '<Units><Metric linearUnit="meter" areaUnit="squareMeter" volumeUnit="cubicMeter" '
            'angularUnit="%s" directionUnit="%s"/></Units>' % (angular, angular),
            '<Project name="互通"><Feature><Property label="阶段" value="施工图"/></Feature></Project>']
    body = ["<Alignments>"]
    for number, (a, d, with_start) in enumerate(alignments):
        d.prefix = "L%d_" % (number + 1)
        total = a["stations"][-1] + a["elements"][-1]["length"] - a["start_station"]
        sta = ' staStart="%.6f"' % a["start_station"] if with_start else ""
        body.append('<Alignment%s length="%.6f" name="%s" desc="%s">' % (sta, total, a["name"], "设计"))
        body.append("<CoordGeom>")
        for e, station in zip(a["elements"], a["stations"]):
            body.append(dialect_element_xml(e, station, 1.0, d))
        body.append("</CoordGeom>")
        if a.get("profile"):
            body.append(dialect_profile_xml(a["profile"], 1.0))
        body.append('<Feature name="附属"><Property label="车道" value="2"/></Feature>')
        body.append("</Alignment>")
    body.append(broken)
    body.append("</Alignments>")
    points = [p for _, d, _ in alignments for p in d.cg_points]
    cg = ["<CgPoints>"] + points + ["</CgPoints>"] if points else []
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(head + cg + body + ["</LandXML>"]) + "\n")


def renamed(a, name):
    out = dict(a)
    out["name"] = name
    return out


def gen_dialects(cases, cases_dir, at_row):
    main, rp = main_line(), ramp()
    # A Curve whose End lies 200 m from where its Start, Center and length put it:
    # refused by name, the other alignments read.
    broken = ('<Alignment name="坏线" staStart="0"><CoordGeom>'
              '<Line staStart="0" length="100"><Start>1000 1000</Start><End>1100 1000</End></Line>'
              '<Curve rot="cw" radius="300" length="100" staStart="100"><Start>1100 1000</Start>'
              '<Center>1100 1300</Center><End>1300 1200</End></Curve></CoordGeom></Alignment>')
    files = {
        "dialect_ns10_radians.xml": ("http://www.landxml.org/schema/LandXML-1.0", "radians", [
            (renamed(main, "主线1"), Dialect(reverse=True, elevation=True, bare_curve=True, spiral_dirs=True,
                                           unit="radians"), False),
            (renamed(rp, "匝道1"), Dialect(pnt_ref=True, curve_by_pi=True, no_spitype=True), True),
        ]),
        "dialect_nons_grads.xml": (None, "grads", [
            (renamed(main, "主线2"), Dialect(no_rot=True, curve_by_pi=True, spiral_dirs=True, unit="grads"), True),
            (renamed(rp, "匝道2"), Dialect(reverse=True, no_rot=True, bare_curve=True, elevation=True), False),
        ]),
        "dialect_ns11_eight.xml": ("http://www.landxml.org/schema/LandXML-1.1", "decimal dd.mm.ss", [
            (renamed(main if i % 2 == 0 else rp, "线%d" % (i + 1)),
             Dialect(reverse=i % 3 == 0, pnt_ref=i % 3 == 1, elevation=i % 2 == 1, spiral_dirs=i % 4 == 2,
                     curve_by_pi=i % 4 == 1, bare_curve=i == 5, curve_by_chord=i == 3, unit="decimal dd.mm.ss"),
             i % 2 == 0)
             for i in range(7)
        ]),
    }
    header = "station,offset,x,y,azimuth,z\n"
    plans = {}
    for file, (namespace, angular, alignments) in files.items():
        dialect_file(os.path.join(cases_dir, file), namespace, angular, alignments,
                     broken if "eight" in file else "")
        for number, (a, _, _) in enumerate(alignments):
            key = a["elements"] is main["elements"]
            if key not in plans:
                plans[key] = own_points(a), (profile_expected(a["profile"]) if a.get("profile") else None)
            plan, profile = plans[key]
            lines, expected = at_cases(plan, profile, at_row, G.Stations(plan.start, []))
            cases.add("dialect_%s_%d" % (file[8:-4], number + 1), ["at", file, "--alignment", a["name"]], lines,
                      header + "\n".join(expected) + "\n", stderr=["相邻线元最大间隙 0.0010 m"],
                      note="a design written as another program writes it")
    cases.add("dialect_eight_broken", ["info", "dialect_ns11_eight.xml", "--alignment", "坏线"], None, None,
              status=2, stderr=["dialect_ns11_eight.xml", "坏线", "Curve（第2个线元"],
              note="one alignment of eight refused by name")


def long_line():
    """About 9 km of 100 elements: straights, transitions (full and partial) and
    arcs of every size, turning either way, with the breaks and gaps of a design."""
    specs = []
    turn = 1
    while len(specs) < 100:
        n = len(specs)
        r = 250.0 + 1750.0 * (0.5 + 0.5 * math.sin(n * 1.7))
        ls = round(40.0 + 60.0 * (0.5 + 0.5 * math.cos(n * 0.9)), 3)
        specs.append(("Line", round(30.0 + 120.0 * (0.5 + 0.5 * math.sin(n * 2.3)), 4), None, None, 0, {}))
        specs.append(("Spiral", ls, None, r, turn, {}))
        specs.append(("Curve", round(20.0 + 0.15 * r * (0.5 + 0.5 * math.sin(n)), 4), r, r, turn, {}))
        if n % 8 == 4:
            # A partial transition to a sharper arc, then out of it.
            specs.append(("Spiral", 35.0, r, r * 0.6, turn, {"constant_only": n % 16 == 4}))
            specs.append(("Curve", 42.0, r * 0.6, r * 0.6, turn, {}))
            r *= 0.6
        specs.append(("Spiral", ls, r, None, turn, {}))
        turn = -turn
    elements = design_alignment(complex(2987654.123456, 498765.654321), 133.7, specs[:100], BREAKS, GAPS)
    start = 100.0
    return dict(name="长线", start_station=start, elements=elements, stations=stations_of(elements, start))


def gen_long_and_equations(cases, cases_dir, at_row):
    """The 9 km line in US survey feet with angles in grads, and again in metres
    with a station equation (a 短链 of 12.345 m at internal station 4000)."""
    a = long_line()
    header = "station,offset,x,y,azimuth,z\n"
    landxml_file(os.path.join(cases_dir, "long_usft.xml"), [a], scale=US_FOOT)
    path = os.path.join(cases_dir, "long_usft.xml")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    with open(path, "w", encoding="utf-8", newline="\r\n") as f:
        f.write(text.replace('angularUnit="decimal degrees" directionUnit="decimal degrees"',
                             'angularUnit="grads" directionUnit="grads"'))
    plan = own_points(a, US_FOOT)
    lines, expected = at_cases(plan, None, at_row, G.Stations(plan.start, []))
    cases.add("landxml_long_usft", ["at", "long_usft.xml"], lines, header + "\n".join(expected) + "\n",
              stderr=["美国测量英尺"], note="9 km of 100 elements in US survey feet")

    back, ahead = 4000.0, 4012.345
    landxml_file(os.path.join(cases_dir, "long_equation.xml"), [a])
    path = os.path.join(cases_dir, "long_equation.xml")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    equation = '<StaEquation staInternal="%.3f" staBack="%.3f" staAhead="%.3f" desc="短链"/>' % (back, back, ahead)
    with open(path, "w", encoding="utf-8", newline="\r\n") as f:
        f.write(text.replace("<CoordGeom>", equation + "\n<CoordGeom>", 1))
    plan = own_points(a)
    stations = G.Stations(plan.start, [(back, ahead)])
    lines, expected = [], []
    for e in plan.elements:
        for f in (0.0005, 0.31, 0.69, 0.9995):
            d = round(e.start + f * e.length, 6)
            value, zone = stations.shown(d, 6)
            assert zone == 0
            for offset in (-12.5, 0.0, 12.5):
                query = "%.6f" % value
                lines.append("%s %g" % (query, offset) if offset else query)
                expected.append(at_row(plan, stations, stations.distance(round(value, 6)), offset, 90.0, None, None))
    cases.add("landxml_long_equation", ["at", "long_equation.xml"], lines, header + "\n".join(expected) + "\n",
              stderr=["相邻线元最大间隙"], note="element stations are internal, queries shown through a 短链")


class UnsymmetricalProfile:
    """A profile whose UnsymParaCurves are taken by the textbook's formula: over the
    lengths l1 before and l2 after the PVI the curve lies above the grade lines by
    e·(x/l1)² and e·(x'/l2)², x and x' from the curve's ends, with the middle
    ordinate e = l1·l2·(g2 − g1) / (2·(l1 + l2)). Elsewhere the other profile."""

    def __init__(self, pvis):
        plain = [(d, z, "PVI" if tag == "UnsymParaCurve" else tag, attributes) for d, z, tag, attributes in pvis]
        self.other = profile_expected(plain)
        self.curves = []
        for i, (d, z, tag, attributes) in enumerate(pvis):
            if tag == "UnsymParaCurve":
                a = dict(attributes)
                g1 = (z - pvis[i - 1][1]) / (d - pvis[i - 1][0])
                g2 = (pvis[i + 1][1] - z) / (pvis[i + 1][0] - d)
                l1, l2 = a["lengthIn"], a["lengthOut"]
                self.curves.append((d, z, g1, g2, l1, l2, l1 * l2 * (g2 - g1) / (2 * (l1 + l2))))

    def elevation(self, d):
        for pvi, z, g1, g2, l1, l2, e in self.curves:
            if pvi - l1 <= d <= pvi:
                return z + g1 * (d - pvi) + e * ((d - pvi + l1) / l1) ** 2
            if pvi < d <= pvi + l2:
                return z + g2 * (d - pvi) + e * ((pvi + l2 - d) / l2) ** 2
        return self.other.elevation(d)


def gen_profile_edges(cases, cases_dir, at_row):
    """The ramp with a profile that begins 60 m before it and ends 40 m past it, a
    circle by its length, an unsymmetrical parabola and a parabola by length."""
    a = ramp()
    end = a["stations"][-1] + a["elements"][-1]["length"]
    a["profile"] = [[-60.0, 50.0, "PVI", []], [70.0, 51.2, "CircCurve", [("length", 40.0)]],
                    [180.0, 49.5, "UnsymParaCurve", [("lengthIn", 50.0), ("lengthOut", 80.0)]],
                    [330.0, 52.0, "ParaCurve", [("length", 60.0)]], [end + 40.0, 51.0, "PVI", []]]
    landxml_file(os.path.join(cases_dir, "profile_edges.xml"), [a])
    plan = own_points(a)
    lines, expected = at_cases(plan, UnsymmetricalProfile(a["profile"]), at_row, G.Stations(plan.start, []))
    cases.add("landxml_profile_edges", ["at", "profile_edges.xml"], lines, "station,offset,x,y,azimuth,z\n" +
              "\n".join(expected) + "\n", stderr=["不对称竖曲线"],
              note="a profile past both ends of its alignment, with an UnsymParaCurve")


def gen_locate_joints(cases, locate_rows):
    """Points set out to the millimetre 0.2 m and 1 m either side of every joint of
    the main line (as dialect_ns10_radians.xml writes it), up to 12.5 m off the
    centre line, located back: each finds its own element's foot."""
    plan = own_points(main_line())
    stations = G.Stations(plan.start, [])
    lines, expected = [], []
    for k, e in enumerate(plan.elements[:-1]):
        joint = e.start + e.length
        for n, (step, offset) in enumerate(((-1.0, 12.5), (-0.2, -3.0), (0.2, 4.0), (1.0, -12.5))):
            p, _ = plan.point(joint + step, offset)
            p = complex(round(p.real, 3), round(p.imag, 3))
            res = locate_rows(plan, stations, "J%d_%d" % (k + 1, n + 1), p, None, None, None)
            if res is None:
                continue
            rows, feet = res
            if len(feet) > 1 and abs(feet[1][1]) - abs(feet[0][1]) < 1.0:
                continue
            lines.append("J%d_%d,%.3f,%.3f" % (k + 1, n + 1, p.real, p.imag))
            expected.extend(rows)
    cases.add("dialect_locate_joints", ["locate", "dialect_ns10_radians.xml", "--alignment", "主线1"], lines,
              "name,x,y,station,offset,z_design,dz\n" + "\n".join(expected) + "\n", stderr=["相邻线元最大间隙"],
              note="points near the joints of a design export located back")
