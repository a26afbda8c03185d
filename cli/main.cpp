// cheheng-route: the command-line tool; everything but the streams is in cli.cpp.
#include <iostream>
#include <string>
#include <vector>

#include "cli.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = cheheng::cli::runCli(args, std::cin, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
