#pragma once
// Stage 1: copy every file of the source tree and give every distinct
// hypertext file name its row of the markup table.
#include <cstddef>
#include <unordered_set>

#include "run/passes/walk.h"
#include "state/run_request.h"
#include "state/run_state.h"
#include "state/run_view.h"

namespace ls {

class CopyWorkers;

struct CopyPassState {
  std::unordered_set<Bytes> names;  // names met so far, upper-cased
  // Distinct names that found no room in the table: counted, never stored.
  size_t overflow = 0;
  CopyWorkers* workers = nullptr;  // the files' bytes copied on other threads, when given
};

// The stage-1 visitor: copies one file of the source tree. With web names
// the copy and its row keep the on-disk spelling (the row's KOI8-R name in
// KOI8-R, as the KOI8-R variant spells its links); without, created folders
// are upper case and files lower case.
void CopyPass(RunState& st, const RunRequest& req, ProgressView& view, CopyPassState& pass,
              const WalkEntry& e);

// Walks SourceDir with CopyPass, logging what the walk passes over. With
// req.Workers above 1 the files' bytes are copied on that many threads, and
// the view gets everything in the order one thread gives.
void RunCopyStage(RunState& st, const RunRequest& req, ProgressView& view, CopyPassState& pass);

}  // namespace ls
