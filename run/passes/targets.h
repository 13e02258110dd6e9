#pragma once
// The destination tree as the passes write it: every file and folder below
// DestDir is made through no symbolic link (FileSystem's `within`). What the
// file system layer refuses becomes one log line and one counted failure;
// a folder refused once is passed over silently after that, with all that
// lies below it, in both stages.
#include "platform/fs.h"
#include "state/run_request.h"
#include "state/run_state.h"
#include "state/run_view.h"

namespace ls {

// Makes a target's folder and its parents; false when a link or a name that
// several entries match only ignoring case stands in the way (logged once).
// Other failures show when the file itself is created.
bool MakeTargetFolder(RunState& st, const RunRequest& req, ProgressView& view, const Bytes& folder);

// Whether the path lies in a folder refused earlier in this run.
bool InRefusedFolder(const RunState& st, BytesView path);

// The line for a target the file system refused (r.refusal is set); shown:
// the target as the log shows it, of the same length as the path created.
void LogRefusal(RunState& st, ProgressView& view, const Bytes& shown, const WriteResult& r);

}  // namespace ls
