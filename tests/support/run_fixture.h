#pragma once
// A source tree, a destination and a run state wired to a MemoryWindow, as
// a run from the window would see them.
#include "state/memory_window.h"
#include "state/run_state.h"
#include "support/temp_tree.h"

namespace ls::test {

struct RunFixture {
  TempTree tree;
  RunState st;
  MemoryWindow win{st};

  // Source "src/", destination "dst/", start page src/start.htm, sequence
  // file seq.seq (an empty one), state folder (the clean-up's list) "prog/".
  RunFixture();
  Bytes Src() const { return tree.Root() + "src/"; }
  Bytes Dst() const { return tree.Root() + "dst/"; }
  // Log lines as UTF-8, for readable comparisons.
  std::vector<std::string> Log() const;
};

}  // namespace ls::test
