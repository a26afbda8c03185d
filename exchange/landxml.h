#pragma once
// LandXML, the exchange format of design software: routes read from it and written
// to it. Versions 1.0 to 1.2 read alike, with or without the LandXML namespace.
//
// Reading. Every <Alignment> of a file is read into the route's tables, each taken
// whole or refused on its own: a file of five alignments with one broken gives four
// routes and the reasons the fifth was refused.
// - Plan: <CoordGeom> with <Line>, <Curve> (an arc) and <Spiral> (the clothoid,
//   from and to any radius, INF for a straight end) becomes an element table, one
//   row an element, each row with its own start point and start azimuth. Points
//   are "northing easting" (a third value, the elevation, is left alone), given in
//   place or by pntRef to a <CgPoint> of any <CgPoints> group (a name that two
//   different points carry is refused where it is referred to).
// - Each element stands on its own points; nothing of one element's pose is
//   carried into the next. A Line runs from Start to End (its length from them).
//   A Curve from Start, Center, End and `rot`: the radius from Center to Start,
//   the length from the angle swept; without a Center, by its PI (the tangents'
//   deflection, the radius given or from Start–PI = R·tan(Δ/2)), or by radius,
//   chord and rot (the shorter arc unless its length says the longer). A Spiral
//   from Start, its start tangent (towards its PI; without one, along its chord
//   to End turned back by the spiral's own chord angle), radiusStart, radiusEnd,
//   `length` or `constant` (A² = L·R1·R2/|R1 − R2|) and `rot`; a spiral whose
//   start radius is not the previous element's end radius is a curvature jump of
//   the design, read as it is. The turn is `rot` (cw right, ccw left), checked
//   against the points; where `rot` is missing the points give it, and where
//   they fit either turn (a Curve by Center without length, a Spiral without
//   PI) the turn is the one that goes on from the element before's end tangent.
// - An element's other numbers are checks: `length` and `radius` against the
//   points, the Curve's End against its circle, a Spiral's End against where its
//   start, direction, radii and length put it, a PI against both tangents. A
//   disagreement over 0.1 m refuses the alignment, naming the element; within
//   it the points win and one note an alignment gives the largest disagreement
//   over 1 mm. An element shorter than 1 mm (a Curve of length 0 with Start =
//   End, as design programs write one first) is skipped, with one note naming
//   the elements skipped.
// - Joints: where one element ends and the next starts on its own points a gap
//   or an angle break is the design's. One note an alignment gives the widest
//   gap and the sharpest break with their elements and station, where the gap
//   exceeds 0.1 mm or the break 1″; a gap over 0.1 m refuses the alignment,
//   naming both elements.
// - `dir`, `dirStart` and `dirEnd` are checks only, since writers disagree on
//   their convention: clockwise from north or counter-clockwise from east (or the
//   mirror images of these), in radians, decimal degrees, grads or degrees written
//   as dd.mmss. The file's convention is the one under which most of its first
//   directions (some thirty) agree with the geometry (the declared directionUnit
//   first on a tie); the directions that disagree under it are warned.
// - Stations: a point's station is its element's staStart plus the distance
//   along it, through the file's station equations, where every element's
//   staStart agrees with the one before plus its length within 0.1 m (else each
//   is chained from the lengths, and that is warned); where they part from the
//   running length by more than 1 mm, one note says so. The element table passed
//   on carries each element's own start, direction and station and leaves its
//   joints to this reader (route::ElementTable::jointsReported).
// - Stations: the alignment's staStart is the start station; element stations,
//   staInternal and profile stations are internal stations (continuous along the
//   alignment from staStart), as the route's internal distance is; staBack and
//   staAhead are the shown stations of a station equation (<StaEquation>).
// - Profile: the first <ProfAlign> of the first <Profile>, its <PVI>, <ParaCurve>
//   (a parabola; its length L gives the radius R = L / |i2 − i1| from the grades on
//   either side, or its radius where it has no length) and <CircCurve> (a circle
//   of its radius; from its length where no radius is given, R = L / Δθ with Δθ
//   the angle between the grades). <UnsymParaCurve> (lengthIn l1, lengthOut l2)
//   becomes two parabolas meeting at its station on the grade (i1·l1 + i2·l2) /
//   (l1 + l2), their PVIs l1/2 before and l2/2 after it, with a note; the
//   elevations are the unsymmetrical curve's own. A profile that starts after
//   its alignment is read with a note; one that starts before it is cut at the
//   alignment's start on the grade line there (where no vertical curve reaches
//   the start), with a note.
// - Units: <Metric> in metres (or kilometres, centimetres, millimetres), and
//   <Imperial> in feet (international or US survey) or inches, converted to metres
//   with a warning that says so, stations too. A file without <Units> is read in
//   metres, with a warning.
// - What is not used is skipped and said once for the whole file, each kind of
//   element with its count: Cant, Superelevation, CrossSects, Surfaces, profiles
//   beyond the first, Feature, ... Such parts, and the alignments not asked for,
//   are not parsed: they cost their bytes in the file's buffer and no more. The
//   file is read once, within inputLimits().fileBytes, and parsed in its buffer.
// - Text: UTF-8, UTF-16 with its byte order mark, GBK (as Chinese software writes
//   it) and ISO-8859-1 where declared.
//
// Refused, naming the file, the line, the alignment and the element (its tag and
// station, or its number) and why: bytes that are not XML, a document that is not
// LandXML, a file without alignments; in an alignment, a missing point, a number
// that is not one, an element of negative length, a radius that is not
// positive, a turn that contradicts the points, a spiral that is not a clothoid,
// an element of a kind this program does not have (IrregularLine, Chain), an
// element turning more than two full circles, a coordinate, length, station or
// elevation of a billion metres or more, stations that the station equations
// cannot place, and whatever the road model refuses in the tables read
// (Route::build): the route of an alignment taken always builds. The road model's
// own warnings come from Route::build, not from here.
//
// Writing. Routes as a LandXML 1.2 document in UTF-8: <Units> (metres, decimal
// degrees), an <Alignment> per route with name, length and staStart, its elements
// in <CoordGeom> with Start, End (each element's own end), Center (arcs) and PI
// (arcs under 180°, spirals), radii, lengths, rot, staStart and directions; arcs
// with delta, chord and tangent; spirals with constant, theta, totalX and totalY
// (from the straight end, or the start of a partial spiral), chord, tanLong and
// tanShort; its station equations and its profile. Directions are written as
// LandXML defines them: in the directionUnit declared (decimal degrees),
// counter-clockwise from east; delta and theta in the angularUnit declared
// (decimal degrees). Numbers are written at a fixed precision, lengths and
// coordinates to 1e-8 m, angles to 1e-10°, without exponent, with "." whatever
// the locale. The cross-section is not written: LandXML holds it in a form this
// program does not write.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "file_diagnostic.h"
#include "route/route.h"
#include "route/tables.h"
#include "table_cells.h"

namespace cheheng::exchange {

// One alignment of a file: its route's tables, or why it was refused.
struct LandXmlAlignment {
    std::string name; // its name; "第3条线路" for the third where it has none
    int line = 0;     // where its <Alignment> starts
    Read<route::RouteTables> tables;
};

// A LandXML file read.
struct LandXmlRead {
    std::vector<LandXmlAlignment> alignments; // in the file's order
    // The file as a whole: when errors is not empty, no alignment was read (not
    // XML, not LandXML, no alignment, units that cannot be read).
    std::vector<FileDiagnostic> errors;
    std::vector<FileDiagnostic> warnings; // units converted, content skipped, ...
    // The convention of the file's directions as found ("自北顺时针，十进制度");
    // empty where it has no direction that the geometry confirms.
    std::string directions;
    bool ok() const { return errors.empty(); }
};

LandXmlRead readLandXml(const std::filesystem::path& file);
// The same from a file's bytes; `file` names it in the diagnostics.
LandXmlRead readLandXmlBytes(std::string_view bytes, const std::string& file);

// The names of a file's alignments, in its order, as readLandXml names them;
// refused as readLandXml refuses a file as a whole.
Read<std::vector<std::string>> listAlignments(const std::filesystem::path& file);
Read<std::vector<std::string>> listAlignmentsBytes(std::string_view bytes, const std::string& file);

// One alignment: the one named, or with an empty name the only one. Refused as
// the file or the alignment is, or when no alignment has that name, several have
// it, or no name is given for a file of several (the messages list the names).
// The warnings of the file come with the alignment's.
Read<route::RouteTables> readLandXmlAlignment(const std::filesystem::path& file, std::string_view name);
Read<route::RouteTables> readLandXmlAlignmentBytes(std::string_view bytes, const std::string& file,
                                                   std::string_view name);

// The same with the names of every alignment of the file (as listAlignments gives
// them; none where the file is refused as a whole), from one reading of the file:
// the caller that must ask for a name where there are several needs no second.
struct LandXmlChoice {
    std::vector<std::string> names;
    Read<route::RouteTables> alignment;
};
LandXmlChoice readLandXmlChoice(const std::filesystem::path& file, std::string_view name);

// Routes as one LandXML 1.2 document, an <Alignment> each, in the order given.
std::string landXml(std::span<const route::Route* const> routes);
std::string landXml(const route::Route& route);

// Writes the document to a file through a new file put in its place when whole
// (text_file.h); throws std::runtime_error with a Chinese message when it fails.
void writeLandXml(const std::filesystem::path& file, const route::Route& route);

} // namespace cheheng::exchange
