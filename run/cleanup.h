#pragma once
// Emptying the destination folder before a run: every file first, then every
// folder below DestDir from the deepest up. DestDir itself always stays.
#include "state/run_state.h"
#include "state/window.h"

namespace ls {

// Visitor: deletes one file of the destination tree and logs the result.
// Folders (folder links and "." and ".." too) are left alone.
void DeleteFilePass(RunState& st, Window& win, const Bytes& path);
// Visitor: collects one folder of the destination tree into DirList.
void CollectDirPass(RunState& st, const Bytes& path);
// Removes every folder below DestDir, deepest first, logging each result.
// The list passes through "del_dir.txt" in st.ProgramDir; raises the
// platform exception when that file cannot be written or read.
void DeleteDirectories(RunState& st, Window& win);

}  // namespace ls
