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

const char* axisName(route::RotationAxis axis) {
    switch (axis) {
    case route::RotationAxis::CentreLine:
        return "绕中线旋转";
    case route::RotationAxis::InnerEdge:
        return "绕内边线旋转";
    case route::RotationAxis::MedianEdge:
        return "绕中央分隔带边缘旋转";
    }
    return "";
}

void writeCurves(const route::Route& r, std::ostream& out) {
    const route::Superelevation& se = *r.superelevation();
    const route::FormationTable& settings = r.tables().formation;
    out << "交点号,转向,内侧,超高横坡度(%),旋转轴,超高缓和段起点,超高缓和段长度(入),超高缓和段终点,"
           "超高缓和段长度(出),渐变率所需长度,取整,核对,外侧横坡为0(入),临界断面(入),"
           "外侧横坡为0(出),临界断面(出),加宽值,加宽方式\n";
    auto station = [&](std::optional<double> d) { return d ? r.format(*d) : std::string(); };
    for (const route::CurveSuper& c : se.curves()) {
        std::vector<std::string> f;
        f.push_back(c.name);
        f.push_back(c.turn > 0 ? "右" : "左");
        f.push_back(c.turn > 0 ? "右" : "左");
        f.push_back(formatFixed(c.rate, 3));
        f.push_back(axisName(c.axis));
        f.push_back(r.format(c.entryStart));
        f.push_back(formatFixed(c.entryLength, 3));
        f.push_back(r.format(c.exitStart + c.exitLength));
        f.push_back(formatFixed(c.exitLength, 3));
        if (settings.gradient > 0 && c.rate > 0) {
            const route::RunoffCheck check =
                route::runoffCheck(se.formation(), c, settings.gradient, settings.multiple);
            f.push_back(formatFixed(check.needed, 3));
            f.push_back(formatFixed(check.rounded, 3));
            const double shortest = std::min(c.entryLength, c.exitLength);
            f.push_back(shortest + 1e-9 >= check.needed ? "满足" : "短于所需");
        } else {
            f.insert(f.end(), {"", "", ""});
        }
        f.push_back(station(se.levelOuterSide(c, true)));
        f.push_back(station(se.criticalSection(c, true)));
        f.push_back(station(se.levelOuterSide(c, false)));
        f.push_back(station(se.criticalSection(c, false)));
        f.push_back(formatFixed(c.widening, 3));
        f.push_back(c.widening > 0 ? (c.wideningKind == route::WideningKind::Parabola ? "高次抛物线" : "比例")
                                   : "");
        for (std::size_t i = 0; i < f.size(); ++i)
            out << (i ? "," : "") << exchange::csvField(f[i], exchange::Separator::Comma);
        out << '\n';
    }
}

std::string extensionOf(const std::string& name) {
    std::string ext = exchange::pathText(std::filesystem::path(name).extension());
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
            if (request.output)
                exchange::writeFileReplacing(std::filesystem::path(*request.output),
                                             [&](std::ostream& file) { writeCurves(r, file); });
            else
                writeCurves(r, out);
            return 0;
        }
        exchange::FormationTableRows rows(r, route::StationList(r, request.stations),
                                          request.stations.decimals);
        if (!request.output) {
            exchange::writeFormationCsv(out, rows, "\n");
        } else if (extensionOf(*request.output) == ".xlsx") {
            exchange::writeFormationWorkbook(std::filesystem::path(*request.output), rows);
        } else {
            exchange::writeFileReplacing(std::filesystem::path(*request.output), [&](std::ostream& file) {
                file << exchange::byteOrderMark(exchange::Encoding::Utf8Bom);
                exchange::writeFormationCsv(file, rows, "\r\n");
            });
        }
    } catch (const std::exception& e) {
        err << "cheheng-route：" << e.what() << '\n';
        return 2;
    }
    return 0;
}

} // namespace cheheng::cli
