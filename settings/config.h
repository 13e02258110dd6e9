#pragma once
// The settings file (st.IniName): every setting moves between it and the
// window's controls and the run state. Sections Regims (folders, extension
// list, start page), Targets (variants, suffixes, priority, command sequence)
// and UserReplace (the user replacement table).
#include "platform/ini.h"
#include "state/run_state.h"
#include "state/window.h"

namespace ls {

// Loads every setting into the controls and the run state; a missing file,
// key or number gives the setting's default.
void ReadConfig(RunState& st, Window& win);

// Stores every setting but Priority, in a fixed order, replacing the file
// once. Raises the platform exception "Unable to write to <IniName>" when it
// cannot be written; the file is then unchanged.
void WriteConfig(RunState& st, Window& win);

// WriteConfig's keys, in its order, to any writer.
void StoreConfig(IniWriter& ini, const RunState& st, const Window& win);

// At most this many extension lines are read: a mistyped HypCount must not
// hold up the start.
constexpr int32_t kMaxHypLines = 1000;

}  // namespace ls
