#pragma once
// The link pass of a run with web names, after the variants are written:
// every link of every page the run wrote that finds its file only when
// letter case is ignored is spelled as the names are on disk, so that the
// site works where a server maps URLs to names exactly. Every other byte
// stays. The action log gets the counts, and links.txt the links that lead
// nowhere.
#include <cstdint>

#include "state/run_state.h"
#include "state/window.h"

namespace ls {

struct LinkCounts {
  uint64_t exact = 0;      // resolve as written
  uint64_t rewritten = 0;  // spelled anew
  uint64_t nowhere = 0;    // resolve to no entry
};

// Goes over st.WrittenPages until a stop request; appends the line
// "page -> link" (CR LF) to `broken` for every link that leads nowhere. A page that cannot be
// read or written back gets a line in the log.
LinkCounts RunLinkPass(RunState& st, Window& win, Bytes& broken);

// The counts at the end of the action log, and "links.txt" in the
// destination root.
void ReportLinks(RunState& st, Window& win, const LinkCounts& counts, const Bytes& broken);

}  // namespace ls
