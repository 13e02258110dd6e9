#pragma once
// A source tree, a destination, a run state and a request, with a
// MemoryView to show the run and answer its questions, as a run from the
// window would see them.
#include "state/memory_view.h"
#include "state/run_request.h"
#include "state/run_state.h"
#include "support/temp_tree.h"

namespace ls::test {

struct RunFixture {
  TempTree tree;
  RunState st;
  RunRequest req;
  MemoryView view;

  // Source "src/", destination "dst/", start page src/start.htm, sequence
  // file seq.seq (an empty one), extension list "htm", state folder (the
  // clean-up's list) "prog/".
  RunFixture();
  Bytes Src() const { return tree.Root() + "src/"; }
  Bytes Dst() const { return tree.Root() + "dst/"; }
  // The request's folders as given in fields (normalised, spelling kept).
  void SetSource(BytesView text);
  void SetDest(BytesView text);
  // Cell (col, row) of the user replacement table: columns 1 to 4, rows 1
  // to 30; a cell outside the table is not kept.
  void SetCell(int col, int row, BytesView text);
  void Tick(Variant v, bool on) { req.Variants[static_cast<size_t>(v)] = on; }
  // Log lines as UTF-8, for readable comparisons.
  std::vector<std::string> Log() const;
};

}  // namespace ls::test
