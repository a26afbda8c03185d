/*
 * Drives the command-line tool inside the test process: run feeds the input text to runCli and
 * returns its exit status with both output streams, while lines keeps empty lines but adds none
 * after a final newline.
 */
#include "cli_test_support.h"

#include <sstream>

#include "cli/cli.h"

namespace cheheng::cli::test {

Outcome run(const std::vector<std::string>& args, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out, err;
    Outcome r;
    r.status = runCli(args, in, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

std::string fixture(const char* name) {
    return std::string(CHEHENG_CLI_FIXTURES_DIR) + "/" + name;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream s(text);
    for (std::string line; std::getline(s, line);)
        out.push_back(line);
    return out;
}

} // namespace cheheng::cli::test
