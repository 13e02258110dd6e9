#include "run/copy_pass_workers.h"

#include <cerrno>

#include "platform/error.h"
#include "platform/fs.h"

namespace ls {
namespace {

// Copies in hand (handed over, not yet shown) for each worker. Each holds
// two descriptors and what the walk showed after it.
constexpr size_t kCopiesInHandPerWorker = 16;

// A large file wakes a worker at once. Small ones wake one every few
// queued: a worker takes every queued copy before it sleeps again, and a
// wake-up for each would cost about as much as the copy. The walk's thread
// wakes them all before it waits.
constexpr uint64_t kLargeFile = 64 * 1024;
constexpr size_t kWakeAt = 4;

}  // namespace

CopyWorkers::CopyWorkers(Window& shown, unsigned workers)
    : shown_(shown), limit_(kCopiesInHandPerWorker * size_t{workers}) {
  for (unsigned w = 0; w < workers; ++w) threads_.emplace_back([this] { Work(); });
}

CopyWorkers::~CopyWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // An error ended the walk. The copies handed over are still made: their
    // files are created already, and one left empty would pass for a page.
    closing_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void CopyWorkers::Copy(FileHandle in, FileHandle out, uint64_t size, const Bytes& dst,
                       const Bytes& line) {
  // Queued before anything that may raise a failed copy's error: its file
  // is created already.
  auto job = std::make_unique<Job>(shown_, never_);
  job->in = std::move(in);
  job->out = std::move(out);
  job->dst = dst;
  job->line = line;
  size_t queued;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(job.get());
    queued = queue_.size();
  }
  in_hand_.push_back(std::move(job));
  if (size >= kLargeFile || queued >= kWakeAt) work_.notify_one();
  ShowUntil(limit_);  // whatever is done already, and room for the next
}

void CopyWorkers::AppendLog(const Bytes& line) { Sink().AppendLog(line); }
void CopyWorkers::SetStageLine(const Bytes& text) { Sink().SetStageLine(text); }
void CopyWorkers::SetCurrentActionLine(const Bytes& text) { Sink().SetCurrentActionLine(text); }

void CopyWorkers::Delay(int32_t ms) {
  if (in_hand_.empty()) return shown_.Delay(ms);
  in_hand_.back()->after.Delay(ms);
  shown_.PumpEvents();
}

void CopyWorkers::Work() {
  for (;;) {
    Job* job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_.wait(lock, [&] { return closing_ || !queue_.empty(); });
      if (queue_.empty()) return;  // closing
      job = queue_.front();
      queue_.pop_front();
    }
    Run(*job);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job->done = true;
    }
    done_.notify_all();
  }
}

void CopyWorkers::Run(Job& job) {
  try {
    if (!CopyBytes(job.in, job.out) || !job.out.Close())
      job.error = std::make_exception_ptr(PlatformError::UnableToWrite(job.dst, errno));
  } catch (...) {
    job.error = std::current_exception();
  }
  job.in = FileHandle();  // closed now, not when shown
  job.out = FileHandle();
}

void CopyWorkers::ShowUntil(size_t keep) {
  while (!in_hand_.empty()) {
    Job& front = *in_hand_.front();
    Job* here = nullptr;  // a queued copy this thread does instead of waiting
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!front.done) {
        if (in_hand_.size() <= keep) return;
        if (queue_.empty()) {  // the front copy is on a worker
          done_.wait(lock, [&] { return front.done; });
        } else {
          here = queue_.front();
          queue_.pop_front();
        }
      }
    }
    if (here) {
      Run(*here);
      std::lock_guard<std::mutex> lock(mutex_);
      here->done = true;
      continue;
    }
    const std::exception_ptr error = front.error;
    if (error) std::rethrow_exception(error);  // nothing after it is shown
    shown_.AppendLog(front.line);
    front.after.Show();
    in_hand_.pop_front();
  }
}

}  // namespace ls
