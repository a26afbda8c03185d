#pragma once
// LandXML's Superelevation of an alignment, read and written: per curve the
// critical stations of its run-off (BeginRunoutSta: normal crown; BeginRunoffSta:
// the outer side level; FullSuperSta: full superelevation; RunoffSta: full
// superelevation ends; StartofRunoutSta: the outer side level again;
// EndofRunoutSta: normal crown) and FullSuperelev, the rate in percent. Stations
// are the file's internal stations. The file holds neither the normal crown nor
// the rotation axis: the template (标准横断面) and the axis of the 超高加宽表 give
// them (the axis defaults to the inner edge), and the level stations are the
// model's own, from the uniform rise of the outer edge; the file's are not read.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "route/route.h"
#include "route/tables.h"

namespace cheheng::exchange::landxml {

// One row by stations for each Superelevation element, in the file's order.
// `local` gives an element's name without its namespace prefix, `lineOf` its line;
// each fault goes into `errors` with its line (a station missing or not a number,
// a station outside the route), and its element gives no row.
std::vector<route::SuperelevationRow>
readSuperelevation(const std::vector<pugi::xml_node>& nodes, const route::Stationing& stationing,
                   const std::function<std::string_view(const pugi::xml_node&)>& local,
                   const std::function<int(const pugi::xml_node&)>& lineOf,
                   std::vector<std::pair<int, std::string>>& errors);

// A Superelevation element for each curve of the route's superelevation, where it
// has one (a template).
void writeSuperelevation(pugi::xml_node alignment, const route::Route& route);

} // namespace cheheng::exchange::landxml
