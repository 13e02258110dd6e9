#pragma once
// The markup engine written the slow, literal way, for comparing with the
// real one: the 255-byte window refilled from the page at every position,
// every row tested in table order with the window's events pumped before
// each test, one byte written at a time.
#include <array>
#include <string>
#include <vector>

#include "run/engine/markup_matcher.h"
#include "run/engine/simd_path.h"
#include "state/run_request.h"
#include "state/run_state.h"
#include "state/run_view.h"

namespace ls::test {

// Fills the markup table as the run driver leaves it: completed, the
// sources lower-cased and the lengths set.
void SetMarkupTable(RunState& st, const std::vector<MarkupRow>& rows);

// The byte loop over a page held in memory. Variants that are ticked get
// their status lines and delays; those with a non-null output their bytes.
void ReferenceByteLoop(RunState& st, const RunRequest& req, ProgressView& view, BytesView page,
                       BytesView src_path, const std::array<bool, 3>& ticked,
                       const std::array<Bytes, 3>& target_paths, const std::array<Bytes*, 3>& out);

// One page from file to files (read whole, written at the end); failures
// are silent: an unreadable page is empty, an uncreatable target is skipped.
void ReferenceFileCopyAndReplaceMarkup(RunState& st, const RunRequest& req, ProgressView& view,
                                       const Bytes& src, const Bytes& trn, const Bytes& koi,
                                       const Bytes& mac);

// Stage 2 over SourceDir with the reference engine.
void ReferenceReplaceStage(RunState& st, const RunRequest& req, ProgressView& view);

// One page's byte loop, in memory, for running both engines on.
struct LoopCase {
  std::vector<MarkupRow> rows;
  Bytes page;
  std::array<bool, 3> ticked{true, true, true};
  Bytes src_path = "/site/PAGE.HTM";
  Bytes start_page;                   // the start-page rule applies when it names src_path
  int stop_at_delay = 0;              // 0: no stop
  std::vector<size_t> read_sizes;     // the engine's reads, cycled; empty: whole chunks
  SimdPath simd = SimdPath::kScalar;  // the engine's build of its vectorised loops
  std::array<Bytes, 3> target_paths{"/out/page_t.htm", "/out/page_k.htm", "/out/page_m.htm"};
};

struct LoopResult {
  std::array<Bytes, 3> out;
  std::vector<std::string> trace;
  bool stopped = false;
};

// With `matcher` (compiled from c.rows, its build chosen), the engine runs
// with it as a run would for its next page; else with a new one.
LoopResult RunEngineLoop(const LoopCase& c, MarkupMatcher* matcher = nullptr);
LoopResult RunReferenceLoop(const LoopCase& c);

}  // namespace ls::test
