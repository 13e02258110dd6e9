#pragma once
// The settings file: every setting moves between it and the window's
// controls and the run state.
#include "run/run_state.h"
#include "run/window.h"

namespace ls {

void ReadConfig(RunState& st, Window& win);
void WriteConfig(RunState& st, Window& win);

}  // namespace ls
