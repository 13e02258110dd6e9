#pragma once
// Stage 2 on several threads (lingsite-batch). The walk's thread opens each
// page as one thread would (its source, its targets, their log lines and
// counts, the caption), a worker runs the page's byte loop, and the view
// gets every page's lines in walk order: the log, TransList, the run lists
// and the captions come out as from one thread. A stop reaches every worker
// at its next position test; the pages in hand end there, keep what was
// written and are listed, and no page is begun after. The walk's thread
// runs only small pages in the workers' stead, so that the front end's
// events wait no longer for one than for the opening of a page.
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "run/engine/markup_engine.h"
#include "run/parallel/ordered_pool.h"

namespace ls {

class ReplaceWorkers {
 public:
  // `workers` threads, each with its own copy of the matcher (its memo
  // changes as it goes).
  ReplaceWorkers(RunState& st, const RunRequest& req, ProgressView& view,
                 const MarkupMatcher& matcher, unsigned workers);
  // Without Finish (an error ended the walk) the pages in hand end at their
  // next position test, those still queued at their first.
  ~ReplaceWorkers() { stop_ = true; }

  // FileCopyAndReplaceMarkup for the next page in walk order. With
  // `gathered`, the page's links are found as it is read and written (web
  // names), and `gathered` gets them on this thread when the page is shown,
  // in walk order.
  using Gathered = std::function<void(PageScans& scans)>;
  void Page(ReadableFile file, const Bytes& src, const Bytes& trn, const Bytes& koi,
            const Bytes& mac, Gathered gathered = {});
  // Waits for every page begun and shows what is left.
  void Finish() { pool_.Finish(); }

 private:
  struct PageJob;

  RunState& st_;
  const RunRequest& req_;
  ProgressView& view_;
  const MarkupMatcher& matcher_;
  std::atomic<bool> stop_{false};
  // For each thread, the walk's last: the matcher a page's byte loop runs
  // with.
  std::vector<MarkupMatcher> matchers_;
  std::vector<std::unique_ptr<PageScans>> spare_scans_;  // kept for the next pages
  OrderedPool pool_;  // last: its workers end before the rest goes
};

}  // namespace ls
