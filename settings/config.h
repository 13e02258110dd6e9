#pragma once
// The settings file (st.IniName) and the settings it holds. Sections Regims
// (folders, extension list, start page, web names), Targets (variants,
// suffixes, priority, command sequence) and UserReplace (the user
// replacement table).
#include "platform/ini.h"
#include "settings/settings.h"
#include "state/run_state.h"

namespace ls {

// Loads every setting; a missing file, key or number gives the setting's
// default (the first-start folders below st.Dirs.home). The folders come as
// their fields take them, the start page's default after the source folder.
Settings ReadConfig(RunState& st);

// Stores every setting but Priority, in a fixed order, replacing the file
// once. Raises the platform exception "Unable to write to <IniName>" when it
// cannot be written; the file is then unchanged.
void WriteConfig(RunState& st, const Settings& s);

// WriteConfig's keys, in its order, to any writer.
void StoreConfig(IniWriter& ini, const Settings& s);

// At most this many extension lines are read: a mistyped HypCount must not
// hold up the start.
constexpr int32_t kMaxHypLines = 1000;

}  // namespace ls
