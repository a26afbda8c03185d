/*
 * Reads a whole route from a folder of CSV files or from a LandXML file, and writes one back as a
 * folder. CSV files pass through csvCells to readTable, which puts each table into the shared
 * RouteRead, where errors, warnings and sources also gather. The sources let place() trace a later
 * diagnostic about a table back to the file it came from. Exactly one plan file, of intersection
 * points or of elements, may stand in a folder, and both the reader and the writer hold to that.
 */
#include "route_files.h"

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "landxml.h"
#include "record/output_file.h"
#include "record/record_files.h"
#include "route_csv.h"
#include "text_file.h"

namespace cheheng::exchange {

namespace fs = std::filesystem;

// These names serve both to find a folder's files and to name new ones, so a folder written here
// is found again on reading. A new table kind needs a case here; without one it gets an empty
// name.
std::string_view tableName(route::Table table) {
    switch (table) {
    case route::Table::Jd:
        return kJdTableName;
    case route::Table::Elements:
        return kElementTableName;
    case route::Table::Profile:
        return kProfileTableName;
    case route::Table::Sections:
        return kSectionTableName;
    case route::Table::Equations:
        return kEquationTableName;
    case route::Table::Formation:
        return kFormationTableName;
    case route::Table::Superelevation:
        return kSuperelevationTableName;
    }
    return {};
}

// The name comes from the last part of the path. Normalising leaves an empty filename after a
// trailing slash, so "roads/S1/" is cut back to "roads/S1" and gives "S1". "." and ".." name
// nothing by themselves and are resolved to the real folder first. A folder keeps its full name,
// "S1.2" staying "S1.2", while a file loses its extension, "S1.xml" giving "S1".
std::string routeName(const fs::path& path) {
    fs::path p = path.lexically_normal();
    if (p.filename().empty()) p = p.parent_path();
    std::error_code error;
    if (p.filename() == "." || p.filename() == ".." || p.empty())
        p = fs::weakly_canonical(fs::absolute(p), error);
    return pathText(fs::is_directory(path, error) ? p.filename() : p.stem());
}

// The search does not stop at the first match, so where a table was read more than once its last
// source counts.
FileDiagnostic RouteRead::place(const route::Diagnostic& d) const {
    const TableSource* source = nullptr;
    for (const TableSource& s : sources)
        if (s.table == d.table) source = &s;
    // A table without a source, such as a profile the folder does not hold, is reported against
    // the plan's file. Only where there is no plan source either is the file name left empty.
    if (!source)
        for (const TableSource& s : sources)
            if (s.table == route::Table::Jd || s.table == route::Table::Elements) source = &s;
    if (!source) return inFile(d, "");
    FileDiagnostic f = inFile(d, source->file, source->headers);
    f.sheet = source->sheet;
    // Sources without columns, as readRouteLandXml records them, must not show a column name.
    if (!source->columns) f.column.clear();
    return f;
}

namespace {

// Reads a table of kind `table` from a CSV file's bytes; `optional`: a file blank or
// of its header alone is an empty table.
void takeCsv(RouteRead& into, route::Table table, std::string_view bytes, const std::string& file,
             bool optional) {
    // A list of its own, since csvCells refuses the sheet when handed any earlier error; with
    // into.errors, one bad table would make each later one fail too.
    std::vector<FileDiagnostic> errors;
    std::optional<CellSheet> sheet = csvCells(bytes, file, errors, &into.warnings);
    if (!sheet) {
        into.errors.insert(into.errors.end(), errors.begin(), errors.end());
        // The source is recorded for a refused file as well, so that place() can still name it.
        into.sources.push_back({table, file, "", {}, true});
        return;
    }
    sheet->optional = optional;
    readTable(into, *sheet, {table, file, "", {}, true});
}

// The plan's two kinds are left out because readRouteFolder demands one of them. The others are
// read in this order, each only if its file is there.
constexpr route::Table kOptionalTables[] = {route::Table::Profile, route::Table::Sections,
                                            route::Table::Equations, route::Table::Formation,
                                            route::Table::Superelevation};

// The table files of a folder, by table: the regular files named as the tables
// with ".csv" in any case.
std::map<route::Table, fs::path> tableFiles(const fs::path& folder, std::error_code& error) {
    // If the folder cannot be opened, `error` is set and the map comes back empty, so a caller
    // must look at `error` to tell that from a folder without tables.
    std::map<route::Table, fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = pathText(entry.path().filename());
        // Guards the subtraction below: size() is unsigned, and a name of three bytes would wrap
        // round to a huge position.
        if (name.size() < 4) continue;
        std::string extension = name.substr(name.size() - 4);
        for (char& c : extension)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (extension != ".csv") continue;
        // Only the extension is compared without regard to case; the rest must equal the table
        // name exactly. If two files differ only in the case of ".csv", the one listed last is
        // taken.
        for (route::Table table :
             {route::Table::Jd, route::Table::Elements, route::Table::Profile, route::Table::Sections,
              route::Table::Equations, route::Table::Formation, route::Table::Superelevation})
            if (name.substr(0, name.size() - 4) == tableName(table)) found[table] = entry.path();
    }
    return found;
}

std::string csvName(route::Table table) {
    return std::string(tableName(table)) + ".csv";
}

} // namespace

// Chooses the conversion by source.table, and take() files the result and the source in `into`. It
// works on any sheet of cells, whatever file the sheet came from.
void readTable(RouteRead& into, const CellSheet& sheet, TableSource source) {
    route::RouteTables& t = into.tables;
    switch (source.table) {
    case route::Table::Jd: {
        // The plan holds one of two table types, so the table is read into a local of the right
        // type and then moved in. The move happens whatever came of the reading, so the plan has
        // this kind even after errors, and it replaces a plan read before.
        route::JdTable jd;
        into.take(jdTableFromCells(sheet), jd, std::move(source));
        t.plan = std::move(jd);
        break;
    }
    case route::Table::Elements: {
        route::ElementTable elements;
        into.take(elementTableFromCells(sheet), elements, std::move(source));
        t.plan = std::move(elements);
        break;
    }
    case route::Table::Profile:
        into.take(profileTableFromCells(sheet), t.profile, std::move(source));
        break;
    case route::Table::Sections:
        into.take(sectionTableFromCells(sheet), t.sections, std::move(source));
        break;
    case route::Table::Equations:
        into.take(equationTableFromCells(sheet), t.equations, std::move(source));
        break;
    case route::Table::Formation:
        into.take(formationTableFromCells(sheet), t.formation, std::move(source));
        break;
    case route::Table::Superelevation:
        into.take(superelevationTableFromCells(sheet), t.superelevation, std::move(source));
        break;
    }
}

// Adds one table to a RouteRead that may already hold others. The file was named for this table,
// so it is not optional: one that is blank or holds only a header does not pass as an empty table.
void readCsvTable(RouteRead& into, route::Table table, const fs::path& file) {
    const std::string name = pathText(file);
    std::string why;
    const std::optional<std::string> bytes = readFileBytes(file, why);
    if (!bytes) {
        into.errors.push_back({name, "", 0, "", why});
        into.sources.push_back({table, name, "", {}, true});
        return;
    }
    withinMemory([&] { takeCsv(into, table, *bytes, name, false); },
                 [&] {
                     into.errors.push_back({name, "", 0, "", kOutOfMemory});
                 });
}

RouteRead readRouteFolder(const fs::path& folder) {
    RouteRead read;
    const std::string name = pathText(folder);
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        read.errors.push_back({name, "", 0, "", fs::exists(folder, error) ? "不是文件夹" : "文件夹不存在"});
        return read;
    }
    const std::map<route::Table, fs::path> files = tableFiles(folder, error);
    if (error) {
        read.errors.push_back({name, "", 0, "", "无法读取文件夹"});
        return read;
    }
    const bool jd = files.count(route::Table::Jd) > 0, elements = files.count(route::Table::Elements) > 0;
    // Equal means both or neither, and each is refused: with both files there is no telling which
    // plan holds, and with neither there is no plan at all.
    if (jd == elements) {
        read.errors.push_back({name, "", 0, "",
                               jd ? "文件夹中既有“交点.csv”又有“线元.csv”：平面只能由其中之一给出"
                                  : "文件夹中没有“交点.csv”或“线元.csv”：平面须由其中之一给出（可另有“竖曲线."
                                    "csv”、“横断面.csv”、"
                                    "“断链.csv”）"});
        return read;
    }
    // An error in one file does not end the reading, so the user sees the faults of all the
    // folder's tables at once. files.at() throws for a table that is not there, hence the count()
    // check before each optional one.
    const auto take = [&](route::Table table, bool optional) {
        const fs::path& file = files.at(table);
        std::string why;
        const std::optional<std::string> bytes = readFileBytes(file, why);
        if (!bytes)
            read.errors.push_back({pathText(file), "", 0, "", why});
        else
            withinMemory([&] { takeCsv(read, table, *bytes, pathText(file), optional); },
                         [&] {
                             read.errors.push_back({pathText(file), "", 0, "", kOutOfMemory});
                         });
    };
    take(jd ? route::Table::Jd : route::Table::Elements, false);
    for (route::Table table : kOptionalTables)
        if (files.count(table)) take(table, true);
    read.tables.name = routeName(folder);
    return read;
}

// Works in three stages: check the folder, build every file's text in memory, then write and
// replace. Throws std::runtime_error, with a message for the user, when the folder cannot be made,
// holds the other kind of plan, or a file cannot be written or replaced.
void writeRouteFolder(const fs::path& folder, const route::RouteTables& tables) {
    const bool jd = std::holds_alternative<route::JdTable>(tables.plan);
    const route::Table plan = jd ? route::Table::Jd : route::Table::Elements;
    const route::Table other = jd ? route::Table::Elements : route::Table::Jd;
    std::error_code error;
    // The error is not looked at here; the is_directory test that follows decides, and it also
    // catches a plain file standing in the folder's place.
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder, error))
        throw std::runtime_error("无法建立文件夹“" + pathText(folder) + "”");
    const std::map<route::Table, fs::path> present = tableFiles(folder, error);
    // Writing beside the other plan file would leave a folder that readRouteFolder refuses. The
    // old file is not deleted; the user is asked to move it.
    if (const auto found = present.find(other); found != present.end())
        throw std::runtime_error("文件夹“" + pathText(folder) + "”中已有“" +
                                 pathText(found->second.filename()) + "”，与要写的“" + csvName(plan) +
                                 "”不能并存（平面只能由其中之一给出）：请换一个文件夹，或先把它移走");

    std::vector<std::pair<fs::path, std::string>> files;
    // Reuses the path of a file already there, so a table found with the extension ".CSV" is
    // replaced under that name. A new ".csv" beside it would give the table two files where names
    // are case-sensitive.
    const auto target = [&](route::Table table) {
        const auto found = present.find(table);
        return found != present.end() ? found->second : folder / pathFromUtf8(csvName(table));
    };
    files.emplace_back(target(plan), jd ? jdCsv(std::get<route::JdTable>(tables.plan))
                                        : elementCsv(std::get<route::ElementTable>(tables.plan)));
    // Profile, sections and equations are written even when empty, so that rows from an earlier
    // route do not stay behind in the folder.
    files.emplace_back(target(route::Table::Profile), profileCsv(tables.profile));
    files.emplace_back(target(route::Table::Sections), sectionCsv(tables.sections));
    files.emplace_back(target(route::Table::Equations), equationCsv(tables.equations));
    // The template and the superelevation where the route has them, or where the
    // folder holds one from before (then as its header alone).
    if (tables.formation.given() || present.count(route::Table::Formation))
        files.emplace_back(target(route::Table::Formation), formationCsv(tables.formation));
    if (!tables.superelevation.rows.empty() || present.count(route::Table::Superelevation))
        files.emplace_back(target(route::Table::Superelevation), superelevationCsv(tables.superelevation));

    // Every file written whole beside its place first; then each put in its place.
    std::vector<std::unique_ptr<OutputFile>> written;
    // Declared outside the loop because the catch block needs it to name the file that failed.
    std::size_t i = 0;
    try {
        for (; i < files.size(); ++i) {
            written.push_back(std::make_unique<OutputFile>(files[i].first));
            std::ostream& out = written.back()->stream();
            out.write(files[i].second.data(), static_cast<std::streamsize>(files[i].second.size()));
            // Pushes buffered bytes out now, so that a full disk shows up while no file has yet
            // been replaced.
            out.flush();
            if (!out) written.back()->commit(true); // throws the cause
        }
    } catch (const std::system_error& e) {
        throw std::runtime_error("无法写入文件“" + pathText(files[i].first) + "”（" +
                                 describeFailure(e.code()) + "），文件夹保持原样");
    }
    // Each replacement stands alone; there is no undoing the earlier ones. With the plan at 0, the
    // profile at 1 and the sections at 2, a failure at 2 leaves a new plan and profile beside the
    // old sections, and the message says so. Only a failure at 0 leaves the folder as it was.
    for (i = 0; i < files.size(); ++i) {
        try {
            written[i]->commit(true);
        } catch (const std::system_error& e) {
            throw std::runtime_error("无法替换文件“" + pathText(files[i].first) + "”（" +
                                     describeFailure(e.code()) + "）" +
                                     (i == 0 ? "，文件夹保持原样" : "，此前的文件已写入"));
        }
    }
}

RouteRead readRouteLandXml(const fs::path& file, std::string_view alignment,
                           std::vector<std::string>* names) {
    RouteRead read;
    const std::string name = pathText(file);
    LandXmlChoice choice = readLandXmlChoice(file, alignment);
    // Handed over before the result is looked at, so the caller gets the names even when no
    // alignment could be read, for instance to offer a choice.
    if (names) *names = std::move(choice.names);
    Read<route::RouteTables>& tables = choice.alignment;
    read.errors = std::move(tables.errors);
    read.warnings = std::move(tables.warnings);
    if (tables.value) read.tables = std::move(*tables.value);
    // Recorded whether or not the reading succeeded. The elements entry also serves place() as the
    // fallback for tables not listed here, such as sections.
    for (route::Table table : {route::Table::Elements, route::Table::Profile, route::Table::Equations})
        read.sources.push_back({table, name, "", {}, false});
    return read;
}

} // namespace cheheng::exchange
