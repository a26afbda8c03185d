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
// `local` gives an element's name without its namespace prefix, `lineOf` its line.
// A value that is not a number or a station outside the route goes into `errors`
// with its line; an element lacking a station or the rate is left out with a
// warning into `warnings`. (An element without any of them is not offered here:
// the reader counts it among what it does not use.)
std::vector<route::SuperelevationRow>
readSuperelevation(const std::vector<pugi::xml_node>& nodes, const route::Stationing& stationing,
                   const std::function<std::string_view(const pugi::xml_node&)>& local,
                   const std::function<int(const pugi::xml_node&)>& lineOf,
                   std::vector<std::pair<int, std::string>>& errors,
                   std::vector<std::pair<int, std::string>>& warnings);

// Whether an element holds any of the values read above.
bool holdsSuperelevation(const pugi::xml_node& node,
                         const std::function<std::string_view(const pugi::xml_node&)>& local);

// A Superelevation element for each curve of the route's superelevation, where it
// has one (a template).
void writeSuperelevation(pugi::xml_node alignment, const route::Route& route);

} // namespace cheheng::exchange::landxml
