#include "run/parallel/replace_workers.h"

#include "run/parallel/page_record.h"

namespace ls {
namespace {

// The largest page the walk's thread runs in the workers' stead: one that
// is read in one go.
constexpr uint64_t kSmallPage = 64 * 1024;

}  // namespace

struct ReplaceWorkers::PageJob : OrderedPool::Job {
  explicit PageJob(ReplaceWorkers& owner) : owner(owner), record(owner.win_, owner.stop_) {}

  void Run(unsigned slot) override {
    RunState& own = owner.states_[slot];  // the byte loop's StopFlag
    own.StopFlag = false;
    own.FailureCount = 0;
    record.StopInto(&own.StopFlag);
    record.PumpEvents();  // a stop already made ends the page at its first position
    if (page) RunOpenedPage(own, record, owner.matchers_[slot], *page);
    page.reset();  // its files closed now, not when it is shown
    failures = own.FailureCount;
  }

  void Show() override {
    record.Show();
    owner.st_.FailureCount += failures;
    if (error) std::rethrow_exception(error);
    if (gathered) {
      gathered(*scans);
      owner.spare_scans_.push_back(std::move(scans));
    }
    if (owner.st_.StopFlag) owner.stop_ = true;
  }

  ReplaceWorkers& owner;
  PageRecord record;
  OpenedPagePtr page;     // none when no variant is ticked
  uint32_t failures = 0;  // logged by the byte loop, counted when shown
  Gathered gathered;
  std::unique_ptr<PageScans> scans;  // with gathered
};

ReplaceWorkers::ReplaceWorkers(RunState& st, Window& win, const MarkupMatcher& matcher,
                               unsigned workers)
    : st_(st),
      win_(win),
      matcher_(matcher),
      matchers_(workers + 1, matcher),
      states_(workers + 1),
      // While the walk's thread waits: the window's events, where a stop
      // request comes in, and the stop passed on to the workers.
      pool_(workers, [this] {
        win_.PumpEvents();
        if (st_.StopFlag) stop_ = true;
      }) {}

void ReplaceWorkers::Page(ReadableFile file, const Bytes& src, const Bytes& trn, const Bytes& koi,
                          const Bytes& mac, Gathered gathered) {
  pool_.MakeRoom();  // before the page's files are opened
  auto job = std::make_unique<PageJob>(*this);
  job->may_run_here = file.size <= kSmallPage;
  if (gathered) {
    job->gathered = std::move(gathered);
    if (spare_scans_.empty()) {
      job->scans = std::make_unique<PageScans>();
    } else {
      job->scans = std::move(spare_scans_.back());
      spare_scans_.pop_back();
      job->scans->Reset();
    }
  }
  job->page =
      OpenPage(st_, job->record, matcher_, std::move(file), src, trn, koi, mac, job->scans.get());
  pool_.Add(std::move(job));
}

}  // namespace ls
