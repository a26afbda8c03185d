#pragma once
// The 超高加宽表 placed on a plan: each row's curve found by its JD, its run-offs and
// widening transitions laid from its key points (ZH or ZY, HZ or YZ) with the
// lengths and placement the row gives or the curve's transitions imply.
#include "alignment.h"
#include "superelevation.h"
#include "tables.h"

namespace cheheng::route {

// A row with stations is placed by them (tables.h). Refused, naming the row: a
// row by stations without all four, or with them decreasing, or whose full
// superelevation lies on a straight; a JD the plan does not have (or a plan of elements,
// whose curves have no JD), a JD given twice, a JD without a curve, a run-off or
// widening length that is not a positive number where the curve has no transition
// to take it from; and whatever Superelevation::make refuses.
Built<Superelevation> superelevationOnPlan(const Alignment& plan, const FormationTable& formation,
                                           const SuperelevationTable& table);

} // namespace cheheng::route
