#pragma once
// cheheng-route: a road defined once from its designer's tables, answering
// stations and surveyed points for batch work and scripts.
//
//   cheheng-route info   ROUTE [--k] [--dms]
//   cheheng-route at     ROUTE [--station S [--offset O] [--skew A]] [--k] [--dms]
//   cheheng-route locate ROUTE [--all] [--k] [--dms]
//   cheheng-route stakes ROUTE [--from S] [--to S] [--interval 20] [--mode whole|from-start]
//                 [--keypoints] [--extra S,S...] [--offsets O,O... | --edges] [--skew A]
//                 [--format csv|cass|pnezd|penzd|pne|pen|xlsx] [-o FILE] [--k] [--dms]
//   cheheng-route slope  ROUTE [--points FILE [--points-format F]] [--tolerance T] [--k]
//   cheheng-route convert ROUTE OUT
//   cheheng-route structures ROUTE [--structures FILE] [--format csv|cass|pnezd|penzd|pne|pen|xlsx]
//                 [-o FILE] [--k]      (structures_command.h)
//   ROUTE: --jd FILE | --elements FILE, [--profile FILE] [--sections FILE] [--equations FILE]
//        | ROUTE.xlsx                   (the route workbook, exchange/route_workbook.h)
//        | FOLDER                       (a folder of CSV tables, exchange/route_files.h)
//        | FILE.xml [--alignment NAME] [--sections FILE]   (LandXML: plan, profile and
//          station equations from the file; a file of several alignments needs the
//          name, and without it its names are listed and the status is 2)
//   locate [--points FILE [--points-format F]]: the points of a point file in any of
//   exchange/point_files.h's formats instead of standard input.
//
// stakes writes the stake list (route/stakes.h) as it is produced, never held whole;
// xlsx is the stake list's workbook (exchange/stake_workbook.h), to a file only.
// slope answers surveyed points (route/slope_staking.h). convert writes the route
// in the form OUT's extension names: .xlsx the route workbook, .xml LandXML, a
// path without extension or a folder the CSV tables; only a route that builds is
// written.
//
// Exit status: 0 every row answered; 1 some input row could not be answered (each
// told on the error stream with its line number, the others written); 2 the route
// was refused (file, row, column and why) or the command line is wrong.
#include <iosfwd>
#include <string>
#include <vector>

namespace cheheng::cli {

// Runs the tool with its arguments (the program name left out), reading the query
// rows from `in`, writing the CSV to `out` and the messages to `err`; returns the
// exit status.
int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// The text of --help, in Chinese.
std::string helpText();

} // namespace cheheng::cli
