#pragma once
// Emptying the destination folder before a run: every file first, then every
// folder below DestDir from the deepest up. DestDir itself always stays.
#include "run/passes/walk.h"
#include "state/run_request.h"
#include "state/run_state.h"
#include "state/run_view.h"

namespace ls {

// Visitor: deletes one file of the destination tree and logs the result.
// Folders (folder links and "." and ".." too) are left alone. Walk with
// CaseTwins::kEvery: every entry goes, whatever its name.
void DeleteFilePass(RunState& st, const RunRequest& req, ProgressView& view, const WalkEntry& e);
// Visitor: collects one folder of the destination tree into DirList as
// walked and into on_disk by its on-disk path.
void CollectDirPass(RunState& st, BytesList& on_disk, const WalkEntry& e);
// Makes sure the folder list can be written before anything is deleted:
// creates the state folder (st.Dirs.state) when it is missing and the list
// file in it. Raises the platform exception when that fails.
void PrepareDirList(RunState& st);
// Removes every folder below DestDir, deepest first, logging each result.
// The list passes through "del_dir.txt" in the state folder; raises the
// platform exception when that file cannot be written or read.
void DeleteDirectories(RunState& st, const RunRequest& req, ProgressView& view);

}  // namespace ls
