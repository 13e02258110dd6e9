#include "run/replace_workers.h"

#include <chrono>

namespace ls {
namespace {

// Pages in hand (opened, not yet shown) for each worker. A site's pages
// run from a few bytes to megabytes, and they are shown in walk order: with
// only a couple in hand, a long page at the front leaves the other workers
// idle. Each page in hand holds its files open (four descriptors) and its
// log lines, so the number stays bounded.
constexpr size_t kPagesInHandPerWorker = 16;

// Queued pages that wake a worker. A worker takes every queued page before
// it sleeps again; on small pages a wake-up for each page would cost about
// as much as the page. The walk's thread wakes them all before it waits.
constexpr size_t kWakeAt = 4;

// The largest page the walk's thread runs in the workers' stead: one that
// is read in one go, so that the window's events wait no longer for it
// than for the opening of a page.
constexpr uint64_t kSmallPage = 64 * 1024;

}  // namespace

ReplaceWorkers::ReplaceWorkers(RunState& st, Window& win, const MarkupMatcher& matcher,
                               unsigned workers)
    : st_(st),
      win_(win),
      matcher_(matcher),
      limit_(kPagesInHandPerWorker * size_t{workers}),
      own_matcher_(matcher) {
  matchers_.reserve(workers);
  for (unsigned w = 0; w < workers; ++w) matchers_.push_back(matcher);
  for (MarkupMatcher& m : matchers_) threads_.emplace_back([this, &m] { Work(m); });
}

ReplaceWorkers::~ReplaceWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    stop_ = true;  // an error on the walk's thread: the pages in hand end at once
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void ReplaceWorkers::Page(ReadableFile file, const Bytes& src, const Bytes& trn, const Bytes& koi,
                          const Bytes& mac, Gathered gathered) {
  ShowUntil(limit_ - 1);
  auto job = std::make_unique<Job>(win_, stop_);
  job->small = file.size <= kSmallPage;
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
  size_t queued = 0;
  if (job->page) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(job.get());
    queued = queue_.size();
  } else {
    job->done = true;  // no variant ticked: nothing to run
  }
  in_hand_.push_back(std::move(job));
  if (queued >= kWakeAt) work_.notify_one();
  ShowUntil(limit_);  // whatever is finished already
}

void ReplaceWorkers::Finish() { ShowUntil(0); }

void ReplaceWorkers::Work(MarkupMatcher& matcher) {
  RunState own;  // the byte loop's StopFlag
  for (;;) {
    Job* job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_.wait(lock, [&] { return closing_ || !queue_.empty(); });
      if (closing_) return;
      job = queue_.front();
      queue_.pop_front();
    }
    Run(*job, matcher, own);
  }
}

void ReplaceWorkers::Run(Job& job, MarkupMatcher& matcher, RunState& own) {
  own.StopFlag = false;
  own.FailureCount = 0;
  job.record.StopInto(&own.StopFlag);
  job.record.PumpEvents();  // a stop already made ends the page at its first position
  try {
    RunOpenedPage(own, job.record, matcher, *job.page);
  } catch (...) {
    job.error = std::current_exception();
  }
  job.page.reset();  // its files closed now, not when it is shown
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job.failures = own.FailureCount;
    job.done = true;
  }
  done_.notify_all();
}

bool ReplaceWorkers::RunSmallHere() {
  Job* job;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty() || !queue_.front()->small) return false;
    job = queue_.front();
    queue_.pop_front();
  }
  Run(*job, own_matcher_, own_state_);
  return true;
}

void ReplaceWorkers::ShowUntil(size_t keep) {
  while (!in_hand_.empty()) {
    Job& front = *in_hand_.front();
    bool done;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done = front.done;
    }
    if (!done && in_hand_.size() > keep) {
      if (RunSmallHere()) continue;
      std::unique_lock<std::mutex> lock(mutex_);
      work_.notify_all();  // for the pages queued since the last wake-up
      done = done_.wait_for(lock, std::chrono::milliseconds(50), [&] { return front.done; });
    }
    if (done) {
      front.record.Show();
      st_.FailureCount += front.failures;
      if (front.gathered) {
        if (!front.error) front.gathered(*front.scans);
        spare_scans_.push_back(std::move(front.scans));
      }
      const std::exception_ptr error = front.error;
      in_hand_.pop_front();
      if (error) std::rethrow_exception(error);
    } else if (in_hand_.size() <= keep) {
      return;
    } else {
      win_.PumpEvents();  // a stop request comes in through the window's events
    }
    if (st_.StopFlag) stop_ = true;
  }
}

}  // namespace ls
