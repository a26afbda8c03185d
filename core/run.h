#pragma once
#include "context.h"

namespace cheheng {

// Runs one command as a button click does: with a fresh context (quietAzimuth
// clear), to its end or until it is left early. Gives false when it was left early
// (cancelled, or ended by a check). Values confirmed before that stay.
inline bool runCommand(ParameterSet& params, Dialogue& ui, CommandFn command) {
    Context c{params, ui, {}};
    try {
        command(c);
        return true;
    } catch (const CommandEnded&) {
        return false;
    }
}

} // namespace cheheng
