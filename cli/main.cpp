// cheheng-route: the command-line tool; everything but the streams is in cli.cpp.
//
// The arguments reach runCli as UTF-8 on every system. On Windows they are taken
// from the wide command line (argv holds them in the code page, where a Chinese
// file name turns into question marks), standard output and input are binary, so
// that the rows end as the formats write them (LF, as on Linux) and no CR is added,
// and the console shows UTF-8.
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// after windows.h, which they need
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#define CHEHENG_ISATTY _isatty
#else
#include <unistd.h>
#define CHEHENG_ISATTY isatty
#endif

#include "cli.h"
#include "record/output_file.h"

namespace {

std::vector<std::string> arguments([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(size > 0 ? size - 1 : 0, '\0');
        if (size > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), size, nullptr, nullptr);
        args.push_back(std::move(arg));
    }
    LocalFree(wide);
    return args;
#else
    return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    const UINT consoleCodePage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
#endif
    std::ios::sync_with_stdio(false);
    // Rows read from a file or a pipe: the answers go out in blocks of the stream's
    // buffer, not a row at a time. Rows typed at a terminal keep the input tied to
    // the output, so that each answer shows as its row is entered.
    if (!CHEHENG_ISATTY(0)) std::cin.tie(nullptr);
    // An output file half written when the user stops the tool is removed; a file
    // past the size limit is a failure told, not the end of the tool.
    cheheng::removeOutputsOnSignals();
    const std::vector<std::string> args = arguments(argc, argv);
    const int status = cheheng::cli::runCli(args, std::cin, std::cout, std::cerr);
    std::cout.flush();
    std::cerr.flush();
#ifdef _WIN32
    if (consoleCodePage != 0) SetConsoleOutputCP(consoleCodePage); // as the console was before
#endif
    return status;
}
