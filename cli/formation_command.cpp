/*
 * Answers one formation request for a built route, either as a superelevation check per curve or
 * as a table of rows over the requested stations. A route without superelevation is refused first;
 * then the curves flag picks the branch, and the output name decides between stream, CSV file and
 * workbook. Exceptions thrown while building or writing become a message on `err` and status 2.
 */
#include "formation_command.h"

#include <cmath>
#include <filesystem>
#include <ostream>
#include <vector>

#include "core/number_text.h"
#include "exchange/csv.h"
#include "exchange/formation_sheet.h"
#include "exchange/text_encoding.h"
#include "exchange/text_file.h"

namespace cheheng::cli {
namespace {

void writeCurves(const route::Route& r, std::ostream& out) {
    for (const std::vector<std::string>& f : exchange::superelevationCheckRows(r)) {
        for (std::size_t i = 0; i < f.size(); ++i)
            out << (i ? "," : "") << exchange::csvField(f[i], exchange::Separator::Comma);
        out << '\n';
    }
}

std::string extensionOf(const std::string& name) {
    std::string ext = exchange::pathText(exchange::pathFromText(name).extension());
    // Folds ASCII capitals only, so "T.XLSX" gives ".xlsx" and matches the comparisons below,
    // while bytes of non-ASCII characters pass unchanged whatever the locale.
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

} // namespace

int runFormation(const route::Route& r, const FormationRequest& request, std::ostream& out,
                 std::ostream& err) {
    if (!r.superelevation()) {
        err << "cheheng-route：线路没有标准横断面，列不出路基设计表（请给出标准横断面表）\n";
        return 2;
    }
    try {
        if (request.curves) {
            // The check per curve is a short CSV; a workbook's name would hold CSV text.
            if (request.output && extensionOf(*request.output) == ".xlsx") {
                // Refused before the file is opened, so an existing workbook of that name is left
                // untouched.
                err << "cheheng-route：超高核对表写成 CSV，-o 的文件名请用 .csv（“" << *request.output
                    << "”是工作簿的名字）\n";
                return 2;
            }
            if (request.output)
                exchange::writeFileReplacing(exchange::pathFromText(*request.output),
                                             [&](std::ostream& file) { writeCurves(r, file); });
            else
                writeCurves(r, out);
            return 0;
        }
        // Built before any output is opened: if the station request throws here, nothing has been
        // written yet.
        exchange::FormationTableRows rows(r, route::StationList(r, request.stations),
                                          request.stations.decimals);
        if (!request.output) {
            exchange::writeFormationCsv(out, rows, "\n");
        } else if (extensionOf(*request.output) == ".xlsx") {
            exchange::writeFormationWorkbook(exchange::pathFromText(*request.output), rows);
        } else {
            exchange::writeFileReplacing(exchange::pathFromText(*request.output), [&](std::ostream& file) {
                // The mark must precede the first row. Only the file gets it, with CRLF line ends;
                // the stream gets bare LF rows.
                file << exchange::byteOrderMark(exchange::Encoding::Utf8Bom);
                exchange::writeFormationCsv(file, rows, "\r\n");
            });
        }
    } catch (const std::exception& e) {
        // Text that reached `out` before the throw stays there, so callers must go by the status.
        err << "cheheng-route：" << e.what() << '\n';
        return 2;
    }
    return 0;
}

} // namespace cheheng::cli
