#pragma once
// The link pass of a run with web names, after the variants are written:
// every link of every page the run wrote that finds its file only when
// letter case is ignored is spelled as the names are on disk, so that the
// site works where a server maps URLs to names exactly. Every other byte
// stays. The action log gets the counts, and links.txt the links that lead
// nowhere.
#include <cstdint>
#include <vector>

#include "state/run_state.h"
#include "state/window.h"

namespace ls {

// A link that leads nowhere: its page's place in st.WrittenPages and its
// own in that page's links. Kept as numbers, not as text: a site may have
// hundreds of thousands.
struct BrokenLink {
  uint32_t page = 0;
  uint32_t link = 0;
};

struct LinkCounts {
  uint64_t exact = 0;      // resolve as written
  uint64_t rewritten = 0;  // spelled anew
  uint64_t nowhere = 0;    // resolve to no entry
};

// Goes over st.WrittenPages until a stop request; appends every link that
// leads nowhere to `broken`. A page that cannot be read or written back
// gets a line in the log and counts as a failure of the run.
LinkCounts RunLinkPass(RunState& st, Window& win, std::vector<BrokenLink>& broken);

// The counts at the end of the action log, and "links.txt" in the
// destination root.
// "links.txt" lists the broken links as "page -> link" lines (CR LF).
void ReportLinks(RunState& st, Window& win, const LinkCounts& counts,
                 const std::vector<BrokenLink>& broken);

}  // namespace ls
