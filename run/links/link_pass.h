#pragma once
// The link pass of a run with web names, after the variants are written:
// every link of every page the run wrote that finds its file only when
// letter case is ignored is spelled as the names are on disk, so that the
// site works where a server maps URLs to names exactly. Every other byte
// stays. The action log gets the counts, and links.txt the links that lead
// nowhere.
#include <cstdint>

#include "state/packed_bytes.h"
#include "state/run_request.h"
#include "state/run_state.h"
#include "state/run_view.h"

namespace ls {

// The links that lead nowhere, in the order found: each its page's place in
// st.WrittenPages and its value's number there (WrittenPageList::Intern).
// Packed, a few bytes each: a site may have millions.
class BrokenLinks {
 public:
  void Add(uint64_t page, uint32_t value);
  uint64_t size() const { return size_; }

  class Reader {
   public:
    explicit Reader(const BrokenLinks& links) : packed_(links.packed_) {}
    // The next link's page and value; false after the last.
    bool Next(uint64_t& page, uint32_t& value);

   private:
    PackedBytes::Reader packed_;
    uint64_t page_ = 0;
  };

 private:
  PackedBytes packed_;  // the page's distance from the one before, the value's number
  uint64_t last_page_ = 0;
  uint64_t size_ = 0;
};

struct LinkCounts {
  uint64_t exact = 0;      // resolve as written
  uint64_t rewritten = 0;  // spelled anew
  uint64_t nowhere = 0;    // resolve to no entry
};

// Goes over st.WrittenPages until a stop request; appends every link that
// leads nowhere to `broken`. A page that cannot be read or written back
// gets a line in the log and counts as a failure of the run.
LinkCounts RunLinkPass(RunState& st, const RunRequest& req, ProgressView& view,
                       BrokenLinks& broken);

// The counts at the end of the action log, and "links.txt" in the
// destination root.
// "links.txt" lists the broken links as "page -> link" lines (CR LF).
void ReportLinks(RunState& st, const RunRequest& req, ProgressView& view, const LinkCounts& counts,
                 const BrokenLinks& broken);

}  // namespace ls
