#pragma once
// Stage 2 on several threads (lingsite-batch). The walk's thread opens each
// page as one thread would (its source, its targets, their log lines and
// counts, the caption), a worker runs the page's byte loop, and the window
// gets every page's lines in walk order: the log, TransList, the run lists
// and the captions come out as from one thread. A stop reaches every worker
// at its next position test; the pages in hand end there, keep what was
// written and are listed, and no page is begun after. When the walk's
// thread would wait for the workers, it runs a small page of theirs
// itself: on a machine whose other cores are busy, the workers may not run
// for a while.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "run/markup_engine.h"
#include "run/page_record.h"

namespace ls {

class ReplaceWorkers {
 public:
  // `workers` threads, each with its own copy of the matcher (its memo
  // changes as it goes).
  ReplaceWorkers(RunState& st, Window& win, const MarkupMatcher& matcher, unsigned workers);
  ~ReplaceWorkers();
  ReplaceWorkers(const ReplaceWorkers&) = delete;
  ReplaceWorkers& operator=(const ReplaceWorkers&) = delete;

  // FileCopyAndReplaceMarkup for the next page in walk order. With
  // `gathered`, the page's links are found as it is read and written (web
  // names), and `gathered` gets them on this thread when the page is shown,
  // in walk order.
  using Gathered = std::function<void(PageScans& scans)>;
  void Page(ReadableFile file, const Bytes& src, const Bytes& trn, const Bytes& koi,
            const Bytes& mac, Gathered gathered = {});
  // Waits for every page begun and shows what is left.
  void Finish();

 private:
  struct Job {
    Job(Window& win, const std::atomic<bool>& stop) : record(win, stop) {}
    PageRecord record;
    OpenedPagePtr page;
    bool done = false;  // under mutex_
    std::exception_ptr error;
    uint32_t failures = 0;  // logged by the byte loop, counted when shown
    bool small = false;     // the walk's thread may run it
    Gathered gathered;
    std::unique_ptr<PageScans> scans;  // with gathered
  };

  void Work(MarkupMatcher& matcher);
  // Runs a page taken from the queue, on whichever thread, with `own` as
  // the byte loop's run state.
  void Run(Job& job, MarkupMatcher& matcher, RunState& own);
  // Runs the next queued page here when it is small; false when there is
  // none such.
  bool RunSmallHere();
  // Shows the finished pages at the front, in order, until no more than
  // `keep` are in hand, waiting for them as needed; handles the window's
  // events meanwhile, and passes a stop request on to the workers.
  void ShowUntil(size_t keep);

  RunState& st_;
  Window& win_;
  const MarkupMatcher& matcher_;
  size_t limit_;  // pages in hand at most
  std::atomic<bool> stop_{false};
  std::deque<std::unique_ptr<Job>> in_hand_;  // walk order; only the walk's thread
  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<Job*> queue_;  // begun, not yet taken by a worker
  bool closing_ = false;
  std::vector<std::unique_ptr<PageScans>> spare_scans_;  // kept for the next pages
  std::vector<MarkupMatcher> matchers_;
  MarkupMatcher own_matcher_;  // for the pages the walk's thread runs
  RunState own_state_;
  std::vector<std::thread> threads_;
};

}  // namespace ls
