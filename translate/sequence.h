#pragma once
// Runs the command sequence file for one translation variant.
#include "platform/reread_file.h"
#include "state/prompter.h"
#include "state/run_request.h"
#include "state/run_state.h"
#include "state/run_view.h"

namespace ls {

// Reads the request's SeqName afresh and, line by line: trims it, expands
// the placeholders for `file`, pauses a second for a blank line (UserPause:
// the user's pause, not the front end's pacing), skips a comment (its first
// three letters are "rem" in any case) and hands every other line to
// RunExternal at the request's Priority, counting each command that failed
// in FailureCount. Raises the platform exception when the sequence file
// cannot be read (also when it is no regular file or is over 16 MiB).
void RunSequence(RunState& st, const RunRequest& req, ProgressView& view, Prompter& ask,
                 const Bytes& file);
// The same with the sequence file `seq` (at SequencePath), which a stage
// keeps from page to page: it is read again whenever it may have changed.
void RunSequence(RunState& st, const RunRequest& req, ProgressView& view, Prompter& ask,
                 const Bytes& file, RereadFile& seq);

// SeqName for a whole stage: a relative path is taken from the current
// folder once, not looked up again for every page (kept as it is when the
// current folder's name has no Windows-1251 form).
Bytes SequencePath(const RunRequest& req);

// The first three characters, a to z upper-cased, are R, E and M.
bool IsComment(BytesView line);

}  // namespace ls
