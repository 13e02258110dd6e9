#pragma once
// The settings file (st.IniName): every setting moves between it and the
// window's controls and the run state. Sections Regims (folders, extension
// list, start page), Targets (variants, suffixes, priority, command sequence)
// and UserReplace (the user replacement table).
#include "state/run_state.h"
#include "state/window.h"

namespace ls {

// Loads every setting into the controls and the run state; a missing file,
// key or number gives the setting's default.
void ReadConfig(RunState& st, Window& win);

// Stores every setting but Priority, in a fixed order. Raises the platform
// exception "Unable to write to <IniName>" at the first key that cannot be
// written; the keys before it stay written.
void WriteConfig(RunState& st, Window& win);

// At most this many extension lines are read: a mistyped HypCount must not
// hold up the start.
constexpr int32_t kMaxHypLines = 1000;

}  // namespace ls
