#pragma once
#include "dialogue.h"
#include "params.h"

namespace cheheng {

// What a command works with: the shared parameter set and the window.
struct Context {
    ParameterSet& params;
    Dialogue& ui;
    // While set, the line azimuth asks nothing and logs nothing. Clear whenever the
    // user starts a command.
    bool quietAzimuth = false;
};

// Leaving a command early: the user cancelled a prompt, or a check ended the
// command. Thrown by the prompt steps and checks, caught once by the window's
// dispatch (runCommand); every command that ran the one that threw is left with it.
struct CommandEnded {
    // The run is withdrawn: runCommand takes every log line it appended back out,
    // so that the log ends as it did before the click.
    bool withdrawn = false;
};

[[noreturn]] inline void endCommand() {
    throw CommandEnded{};
}

// A command as its button runs it: no arguments, no result.
using CommandFn = void (*)(Context&);

struct Command {
    const char* name; // the button's name, e.g. "zxfwj"
    CommandFn run;
};

} // namespace cheheng
