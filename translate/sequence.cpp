#include "translate/sequence.h"

namespace ls {

// Placeholder until the sequence runner lands: runs nothing.
void RunSequence(RunState&, Window&, const Bytes&) {}

}  // namespace ls
