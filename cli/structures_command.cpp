/*
 * Reads a structure table, sets it out on a route and writes the result as a workbook, CSV or
 * points; a second entry point lifts the table out of a route workbook so that a converted one can
 * carry it. Both tell the reader's errors and warnings first, and go no further with a table that
 * did not read ok.
 */
#include "structures_command.h"

#include <filesystem>
#include <ostream>

#include "exchange/file_diagnostic.h"
#include "exchange/structure_setout.h"
#include "exchange/structure_table.h"
#include "exchange/text_encoding.h"
#include "exchange/text_file.h"
#include "structures/setout.h"

namespace cheheng::cli {

int runStructures(const route::Route& route, const StructuresRequest& request, std::ostream& out,
                  std::ostream& err) {
    const std::filesystem::path file(request.table ? *request.table : request.routeWorkbook.value_or(""));
    const exchange::Read<structures::StructureTable> read = exchange::readStructureFile(file);
    for (const exchange::FileDiagnostic& e : read.errors)
        err << exchange::describe(e) << '\n';
    for (const exchange::FileDiagnostic& w : read.warnings)
        err << "警告：" << exchange::describe(w) << '\n';
    if (!read.ok()) return 2;

    const std::vector<structures::StructureSetout> setouts = structures::setOut(route, *read.value);
    int status = 0;
    for (const structures::StructureSetout& s : setouts) {
        // A failed structure only raises the status: with the second of three off the route, the
        // other two still get their checks and the run ends with 1. The failed entry stays in
        // `setouts`, so the writers below receive it too.
        if (!s.error.empty()) {
            err << "cheheng-route：" << s.error << '\n';
            status = 1;
            continue;
        }
        for (const structures::SetoutPoint& p : s.points)
            if (!p.note.empty()) err << "警告：" << p.name << " " << p.note << "，没有反算桩号\n";
        for (const std::string& line : exchange::checkTexts(s))
            err << "检核：" << line << '\n';
    }
    // Formatting and writing are both inside the try, so an exception from either ends with 2,
    // even where a structure had already made the status 1.
    try {
        using Format = StructuresRequest::Format;
        // The caller must have set request.output for this form, which has no variant for `out`.
        if (request.format == Format::Workbook) {
            exchange::writeFileSynced(*request.output, exchange::setoutWorkbook(setouts));
        } else if (request.format == Format::Table) {
            if (request.output)
                exchange::writeFileReplacing(*request.output, [&](std::ostream& to) {
                    to << exchange::setoutCsv(setouts, {request.kNotation, "\r\n"}, true);
                });
            else
                out << exchange::setoutCsv(setouts, {request.kNotation, "\n"}, false);
        } else if (request.output) {
            exchange::writeStructurePointFile(*request.output, request.points, setouts);
        } else {
            exchange::PointWriter writer(out, request.points);
            for (const structures::StructureSetout& s : setouts)
                for (const structures::SetoutPoint& p : s.points)
                    writer.write(exchange::structurePoint(p));
        }
    } catch (const std::exception& e) {
        err << "cheheng-route：" << e.what() << '\n';
        return 2;
    }
    return status;
}

bool carriedStructures(const std::string& file, std::vector<exchange::CarriedSheet>& carried,
                       std::ostream& err) {
    std::string why;
    std::optional<std::string> bytes = exchange::readFileBytes(exchange::pathFromText(file), why);
    if (!bytes) {
        err << "cheheng-route：" << file << "：" << why << '\n';
        return false;
    }
    if (!exchange::workbookHasStructures(*bytes)) return true;
    // The bytes are moved into the reader, so the sheet test has to come before this and nothing
    // after may use them.
    const exchange::Read<structures::StructureTable> read =
        exchange::readStructureWorkbookBytes(std::move(*bytes), file);
    for (const exchange::FileDiagnostic& e : read.errors)
        err << exchange::describe(e) << '\n';
    for (const exchange::FileDiagnostic& w : read.warnings)
        err << "警告：" << exchange::describe(w) << '\n';
    if (!read.ok()) {
        err << "cheheng-route：构造物表被拒绝，没有转换（改正后再转换，免得丢掉它）\n";
        return false;
    }
    // Appended only once the table has read ok, so on false the caller's list is as it was.
    carried.push_back(
        {std::string(exchange::kStructureSheetName), exchange::structureTableRows(*read.value)});
    return true;
}

} // namespace cheheng::cli
