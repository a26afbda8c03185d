"""Road geometry computed independently of the program, for its end-to-end check.

Nothing here shares code or method with route/: positions along an element whose
curvature is linear in its length come from the Taylor series of the tangent's
complex exponential, summed on short pieces (route/ integrates with Gauss-Legendre
quadrature); the curve elements of a JD come from solving for the circle's centre
with the exact clothoid's shift and lengthening (route/ uses closed formulas); the
inverse brackets the foot on samples of the whole centre line and bisects it (route/
walks a spatial index and uses Newton's method). The self-test (check_route.py
selftest) measures these against published values, the Fresnel power series in
50-digit decimals and adaptive Simpson integration.

Frames: x north, y east, held as the complex number x + iy; a heading theta is the
azimuth in radians clockwise from north, so that the unit tangent is exp(i*theta)
and a positive curvature turns right (theta grows). Offsets: right positive.
"""

import bisect
import cmath
import math

DEG = math.pi / 180


def dot(a, b):
    """Scalar product of two plane vectors held as complex numbers."""
    return a.real * b.real + a.imag * b.imag


def phase_integral(kl, rl2):
    """The integral over u in [0, 1] of exp(i*(kl*u + rl2*u*u/2)).

    w(u) = exp(i*phi(u)) solves w' = i*phi'(u)*w with phi' = kl + rl2*u, so its
    Taylor coefficients follow (n+1)*b[n+1] = i*(kl*b[n] + rl2*b[n-1]); the integral
    is the sum of b[n]/(n+1). Used with |kl| and |rl2| at most 0.5, where the terms
    fall below 1e-20 after some 20 terms.
    """
    b_prev, b = 0j, 1 + 0j
    total = 1 + 0j
    n = 0
    while True:
        b_prev, b = b, 1j * (kl * b + rl2 * b_prev) / (n + 1)
        n += 1
        total += b / (n + 1)
        if n > 4 and abs(b) + abs(b_prev) < 1e-21:
            return total


def advance(z, theta, k0, rate, h):
    """The position and heading h metres on along a curve of curvature k0 + rate*t."""
    if h == 0:
        return z, theta
    turn = max(abs(k0), abs(k0 + rate * h)) * h
    pieces = max(1, math.ceil(turn / 0.25), math.ceil(math.sqrt(abs(rate)) * h / 0.5))
    moved = 0j
    for j in range(pieces):
        t0 = h * j / pieces
        length = h * (j + 1) / pieces - t0
        heading = theta + k0 * t0 + rate * t0 * t0 / 2
        k = k0 + rate * t0
        moved += cmath.exp(1j * heading) * length * phase_integral(k * length, rate * length * length)
    return z + moved, theta + k0 * h + rate * h * h / 2


class Element:
    """One element: start distance, length, start point and heading, curvature k0 + rate*t."""

    def __init__(self, start, length, z0, theta0, k0, k1):
        self.start = start
        self.length = length
        self.z0 = z0
        self.theta0 = theta0
        self.k0 = k0
        self.k1 = k1
        self.rate = (k1 - k0) / length

    @property
    def end(self):
        return self.start + self.length

    def kind(self):
        if self.k0 != self.k1:
            return "transition"
        return "straight" if self.k0 == 0 else "arc"

    def pose(self, along):
        z, theta = advance(self.z0, self.theta0, self.k0, self.rate, along)
        return z, theta, self.k0 + self.rate * along


class Plan:
    """A chain of elements along one continuous internal distance."""

    def __init__(self, elements):
        self.elements = elements
        self.starts = [e.start for e in elements]
        self._samples = None

    @property
    def start(self):
        return self.elements[0].start

    @property
    def end(self):
        return self.elements[-1].end

    def element_index(self, d):
        if not (self.start - 1e-9 <= d <= self.end + 1e-9):
            raise ValueError("outside the route")
        k = bisect.bisect_right(self.starts, d) - 1
        return min(max(k, 0), len(self.elements) - 1)

    def pose(self, d):
        """(point, heading, curvature) at an internal distance."""
        e = self.elements[self.element_index(d)]
        return e.pose(min(max(d - e.start, 0.0), e.length))

    def point(self, d, offset=0.0, skew=90.0):
        z, theta, _ = self.pose(d)
        return z + offset * cmath.exp(1j * (theta + skew * DEG)), theta

    def samples(self, step=2.0):
        """The centre line every `step` metres or less, and at every element's ends."""
        if self._samples is None:
            out = []
            for e in self.elements:
                n = max(1, math.ceil(e.length / step))
                for j in range(n):
                    along = e.length * j / n
                    z, theta, _ = e.pose(along)
                    out.append((e.start + along, z, theta))
            z, theta, _ = self.pose(self.end)
            out.append((self.end, z, theta))
            self._samples = out
        return self._samples

    def feet(self, p, skew=90.0, reach=1000.0):
        """Every (distance, offset) whose offset line at `skew` passes through p.

        g(s), the point's distance from the offset line through the centre-line
        point at s, changes sign at each foot: bracketed on the samples, then bisected
        to 1e-11 m. Returned nearest first (by |offset|), within `reach`.
        """
        a = skew * DEG
        samples = self.samples()

        def g_and_o(s, z, theta):
            phi = theta + a
            line = cmath.exp(1j * phi)
            v = p - z
            return v.real * line.imag - v.imag * line.real, dot(v, line)

        found = []
        prev = None
        for s, z, theta in samples:
            if abs(p - z) > reach + 10:
                prev = None
                continue
            g, o = g_and_o(s, z, theta)
            if prev is not None:
                s0, g0 = prev
                if g0 == 0:
                    found.append(s0)
                elif g0 * g < 0:
                    lo, hi, glo = s0, s, g0
                    while hi - lo > 1e-11:
                        mid = (lo + hi) / 2
                        zm, tm, _ = self.pose(mid)
                        gm, _ = g_and_o(mid, zm, tm)
                        if (gm > 0) == (glo > 0):
                            lo, glo = mid, gm
                        else:
                            hi = mid
                    found.append((lo + hi) / 2)
            prev = (s, g)
        if prev is not None and prev[1] == 0:
            found.append(prev[0])
        out = []
        for s in found:
            z, theta, k = self.pose(s)
            _, o = g_and_o(s, z, theta)
            if abs(o) <= reach:
                out.append((s, o, k))
        out.sort(key=lambda f: abs(f[1]))
        return out


# ---- The clothoid from a straight, and the curve elements of a JD -----------------


def transition_end(radius, length):
    """The end of a clothoid from a straight into `radius` over `length`, in its own
    frame (x along the start tangent, y towards the turn), with the shift p and the
    lengthening q that place its circle: the centre lies radius + p from the tangent,
    q along it from the start."""
    if length == 0:
        return dict(x=0.0, y=0.0, beta=0.0, p=0.0, q=0.0)
    z, beta = advance(0j, 0.0, 0.0, 1 / (radius * length), length)
    q = z.real - radius * math.sin(beta)
    p = z.imag + radius * math.cos(beta) - radius
    return dict(x=z.real, y=z.imag, beta=beta, p=p, q=q)


def jd_curve(before, jd, after, radius, ls1, ls2):
    """The curve at `jd` between the legs from `before` and to `after` (complex points).

    The circle's centre c lies R + p1 from the incoming tangent line and R + p2 from
    the outgoing one, on the side of the turn: two linear equations in c - jd. Then
    ZH lies q1 behind the foot of c on the incoming line, HZ q2 beyond the foot on
    the outgoing one.
    """
    u1 = (jd - before) / abs(jd - before)
    u2 = (after - jd) / abs(after - jd)
    alpha = cmath.phase(u2 / u1)
    sense = 1 if alpha > 0 else -1
    n1, n2 = sense * 1j * u1, sense * 1j * u2
    e1, e2 = transition_end(radius, ls1), transition_end(radius, ls2)
    d1, d2 = radius + e1["p"], radius + e2["p"]
    # w.n1 = d1, w.n2 = d2: Cramer's rule on the components of w.
    a11, a12, a21, a22 = n1.real, n1.imag, n2.real, n2.imag
    det = a11 * a22 - a12 * a21
    w = complex((d1 * a22 - a12 * d2) / det, (a11 * d2 - d1 * a21) / det)
    t1 = e1["q"] - dot(w, u1)
    t2 = dot(w, u2) + e2["q"]
    arc_angle = abs(alpha) - e1["beta"] - e2["beta"]
    # Transitions that take the whole deflection, printed to the millimetre, may
    # leave the arc a fraction of a millimetre short of none: none, as the table means.
    clamped = -0.001 < radius * arc_angle < 0
    if clamped:
        arc_angle = 0.0
    length = ls1 + ls2 + radius * arc_angle
    return dict(
        alpha=alpha,
        sense=sense,
        u1=u1,
        u2=u2,
        t1=t1,
        t2=t2,
        length=length,
        arc=radius * arc_angle,
        arc_angle=arc_angle,
        external=abs(w) - radius,
        clamped=clamped,
        correction=t1 + t2 - length,
        radius=radius,
        ls1=ls1,
        ls2=ls2,
        p1=e1["p"],
        p2=e2["p"],
        q1=e1["q"],
        q2=e2["q"],
    )


class JdRoute:
    """A JD table's plan: rows (name, point, radius, ls1, ls2), BP's internal distance."""

    def __init__(self, rows, start):
        self.rows = rows
        n = len(rows)
        pts = [r["point"] for r in rows]
        self.curves = {}
        for i in range(1, n - 1):
            if rows[i]["radius"] > 0:
                c = jd_curve(pts[i - 1], pts[i], pts[i + 1], rows[i]["radius"], rows[i]["ls1"], rows[i]["ls2"])
                if c["arc_angle"] < 0:
                    raise ValueError("transitions too long at " + rows[i]["name"])
                self.curves[i] = c
        elements = []
        keys = [("BP", "", start)]
        d = start
        self.jd_distance = {0: start}
        self.straights = {}
        for i in range(1, n):
            leg = abs(pts[i] - pts[i - 1])
            u = (pts[i] - pts[i - 1]) / leg
            back = self.curves[i - 1]["t2"] if i - 1 in self.curves else 0.0
            ahead = self.curves[i]["t1"] if i in self.curves else 0.0
            straight = leg - back - ahead
            self.straights[i] = straight
            if straight < 0:
                raise ValueError("curves overlap before " + rows[i]["name"])
            if straight > 0:
                elements.append(Element(d, straight, pts[i - 1] + back * u, cmath.phase(u), 0.0, 0.0))
                d += straight
            self.jd_distance[i] = d + ahead
            if i == n - 1:
                break
            if i not in self.curves:
                continue
            c = self.curves[i]
            k = c["sense"] / c["radius"]
            z, theta = pts[i] - c["t1"] * u, cmath.phase(u)
            zh = d
            for length, k0, k1 in ((c["ls1"], 0.0, k), (c["arc"], k, k), (c["ls2"], k, 0.0)):
                if length > 0:
                    e = Element(d, length, z, theta, k0, k1)
                    elements.append(e)
                    z, theta, _ = e.pose(length)
                    d += length
            # The end of the curve integrated from ZH lands on the outgoing tangent
            # at T2 from the JD: the centre solved for and the integration agree.
            hz = pts[i] + c["t2"] * c["u2"]
            # (Within the millimetre where the arc was taken as none.)
            assert abs(z - hz) < (1e-3 if c["clamped"] else 1e-7), (rows[i]["name"], abs(z - hz))
            assert abs(cmath.phase(cmath.exp(1j * theta) / c["u2"])) < (1e-5 if c["clamped"] else 1e-12)
            name = rows[i]["name"]
            keys.append(("ZH" if c["ls1"] > 0 else "ZY", name, zh))
            if c["ls1"] > 0:
                keys.append(("HY", name, zh + c["ls1"]))
            keys.append(("QZ", name, zh + c["length"] / 2))
            if c["ls2"] > 0:
                keys.append(("YH", name, zh + c["ls1"] + c["arc"]))
                keys.append(("HZ", name, d))
            else:
                keys.append(("YZ", name, d))
        keys.append(("EP", "", d))
        # The same stations by the designer's rule JD(i+1) = JD(i) + leg - J(i).
        chained = start
        for i in range(1, n):
            j = self.curves[i - 1]["correction"] if i - 1 in self.curves else 0.0
            chained += abs(pts[i] - pts[i - 1]) - j
            assert abs(chained - self.jd_distance[i]) < 1e-8
        self.plan = Plan(elements)
        self.keys = keys


def element_route(first, rows, start, given=None):
    """An element table's plan: the first row's point and azimuth (degrees), then
    rows (length, start radius, end radius, turn -1/1/0), radius None for a straight end.

    `given`: per row, what the table writes of its own start, (internal station,
    point, azimuth in degrees), each None where left empty. A row with its own point
    and azimuth starts on them; one with its own station within 0.1 m of the chained
    one starts there. Otherwise a row starts where the one before ends."""
    elements = []
    z, theta = first["point"], first["azimuth"] * DEG
    d = start
    for i, r in enumerate(rows):
        if given is not None and i > 0:
            station, point, azimuth = given[i]
            if station is not None and abs(station - d) <= 0.1 and station > elements[-1].start:
                d = station
            if point is not None and azimuth is not None:
                z, theta = point, azimuth * DEG
        k0 = 0.0 if r["r0"] is None else r["turn"] / r["r0"]
        k1 = 0.0 if r["r1"] is None else r["turn"] / r["r1"]
        e = Element(d, r["length"], z, theta, k0, k1)
        elements.append(e)
        z, theta, _ = e.pose(r["length"])
        d += r["length"]
    return Plan(elements)


def join_name(before, after):
    """How the key points of an element table are named by the kinds they join."""
    table = {
        ("straight", "transition"): "ZH",
        ("straight", "arc"): "ZY",
        ("transition", "straight"): "HZ",
        ("transition", "arc"): "HY",
        ("transition", "transition"): "GQ",
        ("arc", "straight"): "YZ",
        ("arc", "transition"): "YH",
        ("arc", "arc"): "GQ",
    }
    return table.get((before, after), "")


# ---- Station equations ------------------------------------------------------------


class Stations:
    """Shown stations and internal distances through station equations (back, ahead).

    Zone 1 runs from the start to the first back station; zone k+1 from equation k's
    ahead station on. The internal distance starts at the start station. An
    equation's ground point belongs to the zone that starts there.
    """

    def __init__(self, start, equations):
        self.start = start
        self.eq = []
        d = start
        prev_ahead = start
        for back, ahead in equations:
            d += back - prev_ahead
            self.eq.append((back, ahead, d))
            prev_ahead = ahead

    def zone_of(self, d):
        z = 0
        for k, (_, _, de) in enumerate(self.eq):
            if d >= de:
                z = k + 1
        return z

    def zone_range(self, z):
        lo = self.start if z == 0 else self.eq[z - 1][1]
        hi = self.eq[z][0] if z < len(self.eq) else math.inf
        dstart = self.start if z == 0 else self.eq[z - 1][2]
        return lo, hi, dstart

    def shown(self, d, decimals=4):
        """(value, zone) as shown: zone 0 unless an earlier zone holds the rounded value."""
        z = self.zone_of(d)
        lo, hi, dstart = self.zone_range(z)
        value = lo + (d - dstart)
        r = round(value, decimals)
        for earlier in range(z):
            elo, ehi, _ = self.zone_range(earlier)
            if round(elo, decimals) <= r <= round(ehi, decimals):
                return value, z + 1
        return value, 0

    def readings(self, value):
        out = []
        for z in range(len(self.eq) + 1):
            lo, hi, dstart = self.zone_range(z)
            if lo <= value <= hi:
                d = dstart + value - lo
                if not out or out[-1] != d:
                    out.append(d)
        return out

    def distance(self, value, zone=0):
        if zone > 0:
            lo, hi, dstart = self.zone_range(zone - 1)
            assert lo <= value <= hi
            return dstart + value - lo
        r = self.readings(value)
        assert len(r) == 1, (value, r)
        return r[0]


# ---- Profile and cross-section ----------------------------------------------------


class Profile:
    """PVIs (internal distance, elevation, radius, kind 'parabola' or 'circle')."""

    def __init__(self, pvis):
        self.pvis = pvis
        n = len(pvis)
        self.grades = [(pvis[i + 1][1] - pvis[i][1]) / (pvis[i + 1][0] - pvis[i][0]) for i in range(n - 1)]
        self.curves = []
        for i in range(1, n - 1):
            d, z, radius, kind = pvis[i]
            if radius <= 0:
                continue
            g1, g2 = self.grades[i - 1], self.grades[i]
            sag = g2 > g1
            c = dict(index=i, d=d, z=z, radius=radius, kind=kind, g1=g1, g2=g2, sag=sag)
            if kind == "parabola":
                t = radius * abs(g2 - g1) / 2
                c.update(tangent=t, start=d - t, end=d + t, start_z=z - g1 * t, end_z=z + g2 * t)
            else:
                # The circle tangent to both grade lines: its centre lies R from each,
                # above them for a sag, below for a crest.
                v1 = complex(1, g1) / abs(complex(1, g1))
                v2 = complex(1, g2) / abs(complex(1, g2))
                side = 1 if sag else -1
                m1, m2 = side * 1j * v1, side * 1j * v2  # normals towards the centre
                a11, a12, a21, a22 = m1.real, m1.imag, m2.real, m2.imag
                det = a11 * a22 - a12 * a21
                w = complex((radius * a22 - a12 * radius) / det, (a11 * radius - radius * a21) / det)
                centre = complex(d, z) + w
                t1 = centre - radius * m1
                t2 = centre - radius * m2
                c.update(
                    centre=centre,
                    tangent=abs(t1 - complex(d, z)),
                    start=t1.real,
                    end=t2.real,
                    start_z=t1.imag,
                    end_z=t2.imag,
                )
            self.curves.append(c)
        for c in self.curves:
            c["external"] = abs(self.elevation(c["d"]) - c["z"])

    def elevation(self, d):
        if not (self.pvis[0][0] <= d <= self.pvis[-1][0]):
            return None
        for c in self.curves:
            if c["start"] <= d <= c["end"]:
                if c["kind"] == "parabola":
                    x = d - c["start"]
                    sign = 1 if c["sag"] else -1
                    return c["start_z"] + c["g1"] * x + sign * x * x / (2 * c["radius"])
                u = d - c["centre"].real
                h = math.sqrt(c["radius"] ** 2 - u * u)
                return c["centre"].imag - h if c["sag"] else c["centre"].imag + h
        i = bisect.bisect_right([p[0] for p in self.pvis], d) - 1
        i = min(i, len(self.pvis) - 2)
        return self.pvis[i][1] + self.grades[i] * (d - self.pvis[i][0])


class Sections:
    """Rows (internal distance, left width, left crossfall %, right width, right crossfall %)."""

    def __init__(self, rows):
        self.rows = rows

    def at(self, d):
        rows = self.rows
        if d < rows[0][0]:
            return None
        for a, b in zip(rows, rows[1:]):
            if a[0] <= d < b[0]:
                t = (d - a[0]) / (b[0] - a[0])
                return tuple(a[j] + (b[j] - a[j]) * t for j in range(1, 5))
        return rows[-1][1:]

    def drop(self, d, offset):
        s = self.at(d)
        if s is None:
            return None
        width, fall = (s[0], s[1]) if offset < 0 else (s[2], s[3])
        if abs(offset) > width + 1e-6:
            return None
        return fall / 100 * abs(offset)
