/*
 * Reports through the context's own view and counter, so a worker's page touches no run state.
 */
#include "state/failure_log.h"

namespace ls {

void LogFailure(const PageContext& ctx, const Bytes& line) {
  ctx.view.AppendLog(line);
  ++ctx.failures;
}

}  // namespace ls
