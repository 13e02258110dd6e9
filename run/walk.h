#pragma once
// The recursive walk every pass goes over a folder tree with.
#include "platform/function_ref.h"
#include "state/run_state.h"
#include "state/window.h"

namespace ls {

using Visitor = FunctionRef<void(const Bytes& path)>;

// Calls the visitor with folder + the upper-cased name of every entry
// ("." and ".." too), depth first, a folder before its contents, in the
// order the file system layer lists them. Leaves every level at its next
// test once StopFlag is set. Never descends into a link. Entries whose
// names have no Windows-1251 form are reported to `report`, when given,
// and passed over.
void WalkTree(RunState& st, const Bytes& folder, Visitor visit, Window* report = nullptr);

}  // namespace ls
