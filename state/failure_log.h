#pragma once
// Failures a run logs and goes on from (an entry passed over, a page or
// variant not fully read or written, a file the clean-up could not delete):
// each is one line of the action log and one count of the failures, so that
// a run that went through all its stages can still be told from a clean one.
#include <cstdint>

#include "state/run_state.h"
#include "state/run_view.h"

namespace ls {

// What the work on one page reports to and is stopped by: the run's own
// view, stop request and failure count on the walk's thread, or a worker's
// record of the page with a stop request and a count of its own
// (run/parallel/), so that nothing of the run state is shared with a thread.
struct PageContext {
  ProgressView& view;
  // Set when the run is to stop; it changes only inside the view's calls.
  bool& stop;
  uint32_t& failures;
};

// The walk's thread's context: the run state's stop request and count.
inline PageContext RunContext(RunState& st, ProgressView& view) {
  return {view, st.StopFlag, st.FailureCount};
}

void LogFailure(const PageContext& ctx, const Bytes& line);
inline void LogFailure(RunState& st, ProgressView& view, const Bytes& line) {
  LogFailure(RunContext(st, view), line);
}

}  // namespace ls
