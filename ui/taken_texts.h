#pragma once
// The windows' texts taken into the program all at once: every text an
// action takes is converted before the action changes anything, so that a
// character Windows-1251 lacks stops it with its warning (UnspellableText)
// rather than leaving it half done.
#include "state/run_state.h"
#include "state/window.h"

namespace ls::ui {

// WriteConfig, once every text it stores has been taken.
void SaveSettings(RunState& st, Window& win);

// Takes every text a run reads from the windows: the four fields, the
// extension list and the whole replacement table.
void CheckRunTexts(const Window& win);

}  // namespace ls::ui
