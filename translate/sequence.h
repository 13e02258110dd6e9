#pragma once
// Runs the command sequence file for one translation variant.
#include "run/run_state.h"
#include "run/window.h"

namespace ls {

void RunSequence(RunState& st, Window& win, const Bytes& file);

}  // namespace ls
