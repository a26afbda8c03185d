// cheheng-route: the command-line tool; everything but the streams is in cli.cpp.
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define CHEHENG_ISATTY _isatty
#else
#include <unistd.h>
#define CHEHENG_ISATTY isatty
#endif

#include "cli.h"
#include "record/output_file.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // Rows read from a file or a pipe: the answers go out in blocks of the stream's
    // buffer, not a row at a time. Rows typed at a terminal keep the input tied to
    // the output, so that each answer shows as its row is entered.
    if (!CHEHENG_ISATTY(0)) std::cin.tie(nullptr);
    // An output file half written when the user stops the tool is removed; a file
    // past the size limit is a failure told, not the end of the tool.
    cheheng::removeOutputsOnSignals();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = cheheng::cli::runCli(args, std::cin, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
