#pragma once
#include "context.h"

namespace cheheng {

// Runs one command as a button click does: with a fresh context (quietAzimuth
// clear), to its end or until it is left early. Gives false when it was left early
// (cancelled, or ended by a check). Values confirmed before that stay; so do the
// log lines of the run, unless a check withdrew it (withdraw): then the log is
// taken back to where it ended before the run.
inline bool runCommand(ParameterSet& params, Dialogue& ui, CommandFn command) {
    Context c{params, ui, {}};
    const std::size_t logStart = ui.logEnd();
    try {
        command(c);
        return true;
    } catch (const CommandEnded& ended) {
        if (ended.withdrawn) ui.takeBackLog(logStart);
        return false;
    }
}

} // namespace cheheng
