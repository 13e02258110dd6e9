#pragma once
// Emptying the destination folder before a run.
#include "run/run_state.h"
#include "run/window.h"

namespace ls {

// Visitor: deletes one file of the destination tree and logs the result.
void DeleteFilePass(RunState& st, Window& win, const Bytes& path);
// Visitor: collects one folder of the destination tree into DirList.
void CollectDirPass(RunState& st, const Bytes& path);
// Removes every folder below DestDir, deepest first, logging each result.
void DeleteDirectories(RunState& st, Window& win);

}  // namespace ls
