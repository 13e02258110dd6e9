#pragma once
// Stage 2: the variant pages of every hypertext file of the source tree.
#include "run/run_state.h"
#include "run/window.h"

namespace ls {

// Walks SourceDir and hands every hypertext page to the markup engine;
// fills TransList and TargetDone.
void RunReplaceStage(RunState& st, Window& win, const BytesList& hyp_lines);

}  // namespace ls
