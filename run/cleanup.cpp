#include "run/cleanup.h"

namespace ls {

// Placeholder until the clean-up lands: deletes nothing.
void DeleteFilePass(RunState&, Window&, const Bytes&) {}
void CollectDirPass(RunState&, const Bytes&) {}
void DeleteDirectories(RunState&, Window&) {}

}  // namespace ls
