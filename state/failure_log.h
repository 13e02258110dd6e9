#pragma once
// Failures a run logs and goes on from (an entry passed over, a page or
// variant not fully read or written, a file the clean-up could not delete):
// each is one line of the action log and one count of FailureCount, so that
// a run that went through all its stages can still be told from a clean one.
#include "state/run_state.h"
#include "state/window.h"

namespace ls {

void LogFailure(RunState& st, Window& win, const Bytes& line);

}  // namespace ls
