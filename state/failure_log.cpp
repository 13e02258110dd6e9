#include "state/failure_log.h"

namespace ls {

void LogFailure(RunState& st, Window& win, const Bytes& line) {
  win.AppendLog(line);
  ++st.FailureCount;
}

}  // namespace ls
