#include "run/parallel/replace_workers.h"

#include "run/parallel/page_record.h"

namespace ls {
namespace {

// The largest page the walk's thread runs in the workers' stead: one that
// is read in one go.
constexpr uint64_t kSmallPage = 64 * 1024;

}  // namespace

struct ReplaceWorkers::PageJob : OrderedPool::Job {
  explicit PageJob(ReplaceWorkers& owner) : owner(owner), record(owner.view_, owner.stop_) {}

  // The page's byte loop shows into its record, and stops and counts its
  // failures there: it shares nothing of the run state with the walk.
  void Run(unsigned slot) override {
    record.PumpEvents();  // a stop already made ends the page at its first position
    if (page) RunOpenedPage({record, record.StopRequest(), failures}, owner.matchers_[slot], *page);
    page.reset();  // its files closed now, not when it is shown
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

ReplaceWorkers::ReplaceWorkers(RunState& st, const RunRequest& req, ProgressView& view,
                               const MarkupMatcher& matcher, unsigned workers)
    : st_(st),
      req_(req),
      view_(view),
      matcher_(matcher),
      matchers_(workers + 1, matcher),
      // While the walk's thread waits: the front end's events, where a stop
      // request comes in, and the stop passed on to the workers.
      pool_(workers, [this] {
        view_.PumpEvents();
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
  job->page = OpenPage(st_, req_, job->record, matcher_, std::move(file), src, trn, koi, mac,
                       job->scans.get());
  pool_.Add(std::move(job));
}

}  // namespace ls
