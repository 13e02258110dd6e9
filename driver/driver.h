#pragma once
// One press of Create: checks, optional clean-up, the three stages and the
// run lists.
#include "state/prompter.h"
#include "state/run_request.h"
#include "state/run_state.h"
#include "state/run_view.h"

namespace ls {

enum class RunOutcome {
  Completed,  // ended after its last stage (st.FailureCount tells whether
              // it logged failures on the way)
  Refused,    // a check refused it; its warning was shown
  Stopped,    // a stop was requested
};

// The run `req` asks for, shown in `view`, with `ask` asking the user. Raises
// the platform exception when a file operation fails; the controls are
// released and the log turns aqua first.
RunOutcome StartCreateClick(RunState& st, const RunRequest& req, RunView& view, Prompter& ask);

}  // namespace ls
