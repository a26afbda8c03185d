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
//   place or by pntRef to a <CgPoint>.
// - The geometry comes from each element's points and its radii and lengths: the
//   start point is its Start; the start direction comes from its points (Start to
//   End for a line, square to Center to Start for an arc, Start to PI for a
//   spiral); radii and length from its attributes where given, else from its
//   points. The turn is `rot` (cw turns right, ccw left), checked against the
//   points; where `rot` is missing the points give it. What else the file says is
//   a check: a value that disagrees with the geometry by more than 1 mm, or a
//   direction by more than 1″ and more than 1 mm over the element's length, is
//   warned with the element's station: the End, Center and PI points, `length`
//   against the points, `radius` against the Center, the element's `staStart`,
//   the alignment's `length`, a station equation's `staInternal`.
// - `dir`, `dirStart` and `dirEnd` are checks only, since writers disagree on
//   their convention: clockwise from north or counter-clockwise from east (or the
//   mirror images of these), in radians, decimal degrees, grads or degrees written
//   as dd.mmss. The file's convention is the one under which most of its
//   directions agree with the geometry (the declared directionUnit first on a
//   tie); the directions that disagree under it are warned.
// - A gap of more than 1 mm between one element's End and the next one's Start is
//   warned with both stations.
// - Stations: the alignment's staStart is the start station; element stations,
//   staInternal and profile stations are internal stations (continuous along the
//   alignment from staStart), as the route's internal distance is; staBack and
//   staAhead are the shown stations of a station equation (<StaEquation>).
// - Profile: the first <ProfAlign> of the first <Profile>, its <PVI>, <ParaCurve>
//   (a parabola; its length L gives the radius R = L / |i2 − i1| from the grades on
//   either side) and <CircCurve> (a circle of its radius; from its length where no
//   radius is given). <UnsymParaCurve> cannot be represented: the alignment is
//   refused.
// - Units: <Metric> in metres (or kilometres, centimetres, millimetres), and
//   <Imperial> in feet (international or US survey) or inches, converted to metres
//   with a warning that says so, stations too. A file without <Units> is read in
//   metres, with a warning.
// - What is not used is skipped and said once for the whole file, each kind of
//   element with its count: Cant, Superelevation, CrossSects, Surfaces, profiles
//   beyond the first, Feature, ...
// - Text: UTF-8, UTF-16 with its byte order mark, GBK (as Chinese software writes
//   it) and ISO-8859-1 where declared.
//
// Refused, naming the file, the line, the alignment and the element (its tag and
// station, or its number) and why: bytes that are not XML, a document that is not
// LandXML, a file without alignments; in an alignment, a missing point, a number
// that is not one, an element of zero or negative length, a radius that is not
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
// in <CoordGeom> with Start, End, Center (arcs) and PI (arcs under 180°, spirals),
// radii, lengths, rot, staStart and directions, its station equations and its
// profile. Directions are written as LandXML defines them: in the directionUnit
// declared (decimal degrees), counter-clockwise from east. Numbers are written in
// the shortest form that reads back to the same double, without exponent, with
// "." whatever the locale. The cross-section is not written: LandXML holds it in
// a form this program does not write.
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

// Routes as one LandXML 1.2 document, an <Alignment> each, in the order given.
std::string landXml(std::span<const route::Route* const> routes);
std::string landXml(const route::Route& route);

// Writes the document to a file through a new file put in its place when whole
// (text_file.h); throws std::runtime_error with a Chinese message when it fails.
void writeLandXml(const std::filesystem::path& file, const route::Route& route);

} // namespace cheheng::exchange
