/*
 * Gives record tests temporary folders, raw file access, a row-by-row comparison of parameter
 * sets, and a second opinion on workbooks from a Python script built on openpyxl. The make, edit
 * and dump calls each build an argument string, which runTool joins to the interpreter and script
 * and hands to run. A command that fails becomes a GoogleTest failure as well as a false or
 * nullopt result. Paths go through hostPath and then quoted, because under Wine the command runs
 * in the host's shell instead of through popen.
 */
#include "workbook_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "record/record_files.h"

#ifdef _WIN32
#include <windows.h>
#define popen _popen
#define pclose _pclose
#endif

namespace cheheng::test {
namespace {

#ifdef _WIN32
// Under Wine the helpers (Python with openpyxl) are the host's own programs, which a
// Windows process cannot start: they run on the host through Wine's own spawn call,
// in /bin/sh, and the files they are given are named by their host paths.
using UnixSpawn = long(__cdecl*)(char* const argv[], int wait);
using UnixFileName = char*(__stdcall*)(const wchar_t* dosName);

// Looked up once and kept. The result is null on real Windows, whose ntdll has no such export, so
// a non-null pointer also serves as the test for running under Wine.
UnixSpawn unixSpawn() {
    static const auto spawn = reinterpret_cast<UnixSpawn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp")));
    return spawn;
}

// Falls back to the plain UTF-8 path outside Wine or when Wine has no host name for the file.
std::string hostPath(const fs::path& path) {
    static const auto unixName = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixSpawn() || !unixName) return utf8Path(path);
    char* name = unixName(fs::absolute(path).wstring().c_str());
    if (!name) return utf8Path(path);
    std::string text(name);
    // Wine allocates the name on the process heap and leaves it to the caller, so it is freed
    // here, after the copy into text.
    HeapFree(GetProcessHeap(), 0, name);
    return text;
}
#else
std::string hostPath(const fs::path& path) {
    return utf8Path(path);
}
#endif

// Selects the quoting style in quoted, so it must agree with the branch run takes: /bin/sh under
// Wine or on POSIX, the Windows command interpreter otherwise.
bool posixShell() {
#ifdef _WIN32
    return unixSpawn() != nullptr;
#else
    return true;
#endif
}

// Inside single quotes the POSIX shell expands nothing, so only the single quote itself needs
// care: it closes the string, adds an escaped quote and reopens. For example, it's becomes
// 'it'\''s'.
std::string quoted(const std::string& text) {
    if (!posixShell()) return "\"" + text + "\"";
    std::string out = "'";
    for (char ch : text)
        out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

// Runs a command; gives its standard output, or nullopt (with the output in
// `failure`) when it did not end with status 0.
std::optional<std::string> run(const std::string& command, std::string& failure) {
#ifdef _WIN32
    if (const UnixSpawn spawn = unixSpawn()) {
        // The process id and tick count keep test processes running at the same time from sharing
        // an output file.
        const fs::path out =
            fs::temp_directory_path() / ("cheheng-host-" + std::to_string(GetCurrentProcessId()) + "-" +
                                         std::to_string(GetTickCount64()));
        // The exit status travels through a second file, and echo $? must directly follow the
        // command to report that command's status.
        const std::string script =
            command + " >" + quoted(hostPath(out)) + " 2>&1; echo $? >>" + quoted(hostPath(out) + ".status");
        // argv takes pointers to mutable characters, so the words live in non-const strings that
        // outlast the spawn call.
        std::string shell = "/bin/sh", dashC = "-c", line = script;
        char* const argv[] = {shell.data(), dashC.data(), line.data(), nullptr};
        spawn(argv, 1);
        // readBytes gives an empty string for a file that was never created, so a shell that did
        // not start fails the comparison with "0\n" below.
        std::string status = readBytes(fs::path(out.native() + L".status")), output = readBytes(out);
        std::error_code ignored;
        fs::remove(out, ignored);
        fs::remove(fs::path(out.native() + L".status"), ignored);
        if (status != "0\n") {
            failure = command + "\n(status " + status + ")\n" + output;
            return std::nullopt;
        }
        return output;
    }
#endif
    // Standard error is merged in so that failure messages carry it; it therefore also appears in
    // the output of a successful command.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        failure = "cannot start: " + command;
        return std::nullopt;
    }
    std::string out;
    char chunk[4096];
    // Reads to end of file before pclose, so the child can finish writing and its exit status
    // reflects its own work.
    while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe))
        out.append(chunk, n);
    if (pclose(pipe) != 0) {
        failure = command + "\n" + out;
        return std::nullopt;
    }
    return out;
}

// The first interpreter that imports openpyxl: Debian's own first, as the python3
// on PATH may be another one without it.
const std::string& openpyxlPython() {
    // The probe runs once per process, and an empty result is kept too, so later calls do not
    // search again.
    static const std::string python = [] {
        for (const char* candidate : {"/usr/bin/python3", "python3", "python"}) {
            std::string failure;
            if (run(quoted(candidate) + " -c \"import openpyxl\"", failure)) return std::string(candidate);
        }
        return std::string();
    }();
    return python;
}

// Records a non-fatal test failure itself, so callers only need to pass on the missing result.
std::optional<std::string> runTool(const std::string& arguments) {
    const std::string& python = openpyxlPython();
    if (python.empty()) {
        ADD_FAILURE() << "No Python interpreter here imports openpyxl (tried /usr/bin/python3, python3, "
                         "python). Install Debian's python3-openpyxl: scripts/setup.sh does.";
        return std::nullopt;
    }
    std::string failure;
    auto out = run(quoted(python) + " " + quoted(CHEHENG_OPENPYXL_TOOL) + " " + arguments, failure);
    if (!out) ADD_FAILURE() << "openpyxl_tool.py failed: " << failure;
    return out;
}

// The leading "x" keeps an empty text visible as a token: "x" gives "", while "x4142" reads "41"
// at index 1 and "42" at index 3, giving "AB".
std::string fromHex(const std::string& hex) {
    std::string text;
    for (std::size_t i = 1; i + 1 < hex.size(); i += 2) // after the leading "x"
        text.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return text;
}

} // namespace

TempDir::TempDir() {
    std::random_device random;
    root_ =
        fs::temp_directory_path() / ("cheheng-test-" + std::to_string(random()) + std::to_string(random()));
    // The non-ASCII folder name means that paths built from this directory exercise the UTF-8
    // conversions.
    path_ = root_ / pathFromUtf8("澈衡测量程序");
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have taken permissions away from the folder, which would stop its contents from
    // being deleted. The error_code overloads keep filesystem errors from throwing out of the
    // destructor.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
}

fs::path TempDir::operator/(std::string_view name) const {
    return path_ / pathFromUtf8(name);
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

fs::path fixture(std::string_view name) {
    return fs::path(CHEHENG_FIXTURES_DIR) / pathFromUtf8(name);
}

std::vector<std::string> fileNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(utf8Path(entry.path().filename()));
    // Directory iteration order is unspecified, so sorting makes the list comparable with a fixed
    // expectation.
    std::sort(names.begin(), names.end());
    return names;
}

std::string describe(const Loose& value) {
    if (const double* number = std::get_if<double>(&value)) {
        char text[40];
        // Seventeen significant digits tell any two different doubles apart, so a mismatch in the
        // last bit still shows in the message.
        std::snprintf(text, sizeof text, "%.17g", *number);
        return text;
    }
    if (const std::string* text = std::get_if<std::string>(&value)) return "\"" + *text + "\"";
    return "nothing";
}

// Returns an empty string when the sets agree. Rows of any other kind leave both values
// default-constructed and so add nothing.
std::string recordDifferences(const ParameterSet& expected, const ParameterSet& actual) {
    std::string differences;
    for (const RecordRow& r : recordRows()) {
        Loose want, got;
        if (r.kind == ParamKind::Number) {
            want = expected[NumberParam{r.row}], got = actual[NumberParam{r.row}];
        } else if (r.kind == ParamKind::LooseValue) {
            want = expected[LooseParam{r.row}], got = actual[LooseParam{r.row}];
        }
        // Numbers are compared by their bytes: 0.0 and -0.0 differ, while identical NaNs match.
        // The index check comes first, as std::get on got needs the same alternative.
        const bool same =
            want.index() == got.index() &&
            (std::holds_alternative<double>(want)
                 ? std::memcmp(&std::get<double>(want), &std::get<double>(got), sizeof(double)) == 0
                 : want == got);
        if (!same)
            differences +=
                "B" + std::to_string(r.row) + ": " + describe(want) + " != " + describe(got) + "\n";
    }
    return differences;
}

OpenpyxlCell OpenpyxlView::cell(int sheet, const std::string& ref) const {
    const auto found = cells.find({sheet, ref});
    return found == cells.end() ? OpenpyxlCell{} : found->second;
}

std::size_t OpenpyxlView::cellCount(int sheet) const {
    std::size_t count = 0;
    for (const auto& [at, cell] : cells)
        count += at.first == sheet;
    return count;
}

// kind goes into the command unquoted, so it must be a single plain shell word.
bool openpyxlMake(std::string_view kind, const fs::path& out) {
    return runTool("make " + std::string(kind) + " " + quoted(hostPath(out))).has_value();
}

bool openpyxlEdit(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& cells) {
    std::string arguments = "edit " + quoted(hostPath(file));
    for (const auto& [ref, value] : cells)
        arguments += " " + quoted(ref) + " " + quoted(value);
    return runTool(arguments).has_value();
}

std::optional<OpenpyxlView> openpyxlDump(const fs::path& file) {
    const auto out = runTool("dump " + quoted(hostPath(file)));
    if (!out) return std::nullopt;
    OpenpyxlView view;
    std::istringstream lines(*out);
    std::string word;
    // Splitting on whitespace works because names and values arrive hex-encoded and so contain no
    // spaces. A word outside the four known ones, such as a stray warning, fails the whole dump.
    while (lines >> word) {
        if (word == "active") {
            lines >> view.active;
        } else if (word == "sheet") {
            int index = 0;
            std::string name;
            // The index is read only to step past it; view.sheets follows the order in which the
            // script prints the sheets.
            lines >> index >> name;
            view.sheets.push_back(fromHex(name));
        } else if (word == "cell") {
            int sheet = 0;
            std::string ref, type, value;
            lines >> sheet >> ref >> type >> value;
            view.cells[{sheet, ref}] = OpenpyxlCell{type.at(0), fromHex(value)};
        } else if (word == "name") {
            std::string name, value;
            lines >> name >> value;
            view.names.emplace_back(fromHex(name), fromHex(value));
        } else {
            ADD_FAILURE() << "openpyxl_tool.py printed: " << *out;
            return std::nullopt;
        }
    }
    return view;
}

} // namespace cheheng::test
