#include "run/parallel/ordered_pool.h"

#include <chrono>

namespace ls {
namespace {

// Jobs in hand (handed over, not yet shown) for each worker. They are
// shown in order: with only a couple in hand, a long job at the front
// leaves the other workers idle. Each holds open files and what the walk
// showed, so the number stays bounded.
constexpr size_t kInHandPerWorker = 16;

// Queued jobs that wake a worker. A worker takes every queued job before it
// sleeps again; on small jobs a wake-up for each would cost about as much
// as the job. The walk's thread wakes them all before it waits.
constexpr size_t kWakeAt = 4;

// How long the walk's thread waits for a worker before it calls `waiting`.
constexpr std::chrono::milliseconds kWaitStep{50};

}  // namespace

OrderedPool::OrderedPool(unsigned workers, std::function<void()> waiting)
    : workers_(workers), limit_(kInHandPerWorker * size_t{workers}), waiting_(std::move(waiting)) {
  for (unsigned w = 0; w < workers; ++w) threads_.emplace_back([this, w] { Work(w); });
}

OrderedPool::~OrderedPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void OrderedPool::Add(std::unique_ptr<Job> job) {
  bool wake = job->wake_now;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(job.get());
    wake = wake || queue_.size() >= kWakeAt;
  }
  in_hand_.push_back(std::move(job));
  if (wake) work_.notify_one();
  ShowUntil(limit_);  // whatever is done already, and room for the next
}

void OrderedPool::Work(unsigned slot) {
  for (;;) {
    Job* job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_.wait(lock, [&] { return closing_ || !queue_.empty(); });
      if (queue_.empty()) return;  // closing
      job = queue_.front();
      queue_.pop_front();
    }
    Run(*job, slot);
  }
}

void OrderedPool::Run(Job& job, unsigned slot) {
  try {
    job.Run(slot);
  } catch (...) {
    job.error = std::current_exception();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job.done_ = true;
  }
  done_.notify_all();
}

bool OrderedPool::RunOneHere() {
  Job* job;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty() || !queue_.front()->may_run_here) return false;
    job = queue_.front();
    queue_.pop_front();
  }
  Run(*job, workers_);
  return true;
}

void OrderedPool::ShowUntil(size_t keep) {
  if (failed_) std::rethrow_exception(failed_);
  while (!in_hand_.empty()) {
    Job& front = *in_hand_.front();
    bool done;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done = front.done_;
    }
    if (!done) {
      if (in_hand_.size() <= keep) return;
      if (!RunOneHere()) WaitFor(front);
      continue;
    }
    const std::unique_ptr<Job> job = std::move(in_hand_.front());
    in_hand_.pop_front();
    try {
      job->Show();
    } catch (...) {
      failed_ = std::current_exception();
      throw;
    }
  }
}

void OrderedPool::WaitFor(const Job& front) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Jobs queued since the last wake-up; with none, the front is on a
    // worker, which signals when it is done.
    if (!queue_.empty()) work_.notify_all();
    if (done_.wait_for(lock, kWaitStep, [&] { return front.done_; })) return;
  }
  if (waiting_) waiting_();
}

}  // namespace ls
