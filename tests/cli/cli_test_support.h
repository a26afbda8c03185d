#pragma once
// What the in-process tests of cheheng-route share: running the tool on arguments
// and input, the fixtures, the lines of its output.
#include <string>
#include <vector>

namespace cheheng::cli::test {

struct Outcome {
    int status = -1;
    std::string out, err;
};

// runCli on the arguments, with `input` as standard input.
Outcome run(const std::vector<std::string>& args, const std::string& input = "");

// A file of tests/cli/fixtures.
std::string fixture(const char* name);

// The lines of a text, without their line ends.
std::vector<std::string> lines(const std::string& text);

} // namespace cheheng::cli::test
