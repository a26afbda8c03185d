// cheheng-route: the command-line tool; everything but the streams is in cli.cpp.
#include <iostream>
#include <string>
#include <vector>

#include "cli.h"
#include "record/output_file.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // An output file half written when the user stops the tool is removed; a file
    // past the size limit is a failure told, not the end of the tool.
    cheheng::removeOutputsOnSignals();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = cheheng::cli::runCli(args, std::cin, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
