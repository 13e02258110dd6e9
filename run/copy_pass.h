#pragma once
// Stage 1: copy every file of the source tree and give every distinct
// hypertext file name its row of the markup table.
#include <cstddef>
#include <unordered_set>

#include "run/walk.h"
#include "state/run_state.h"
#include "state/window.h"

namespace ls {

struct CopyPassState {
  BytesList extensions;             // the extension list, read once per pass
  std::unordered_set<Bytes> names;  // upper-case names met so far
  // Distinct names that found no room in the table: counted, never stored.
  size_t overflow = 0;
};

// The stage-1 visitor: copies one file of the source tree.
void CopyPass(RunState& st, Window& win, CopyPassState& pass, const WalkEntry& e);

}  // namespace ls
