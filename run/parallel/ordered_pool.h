#pragma once
// Jobs run on worker threads and shown in the order they were handed over
// (lingsite-batch's --jobs). The walk's thread hands each job over as one
// thread would reach it; a worker runs it while the walk goes on; the walk's
// thread shows it once it and every job before it are done, so the window
// gets what one thread would show. When the walk's thread would wait for
// the job at the front, it runs a queued job itself: on a machine whose
// other cores are busy, the workers may not run for a while.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ls {

class OrderedPool {
 public:
  class Job {
   public:
    virtual ~Job() = default;
    // The work, on a worker or on the walk's thread. `slot` tells which,
    // for state of the thread's own: a worker's number, or the number of
    // workers on the walk's thread. What it raises is kept in `error`.
    virtual void Run(unsigned slot) = 0;
    // On the walk's thread at the job's turn, once it has run; raises
    // `error` where one thread would have raised it.
    virtual void Show() = 0;

    bool wake_now = false;     // wakes a worker at once, not only every few jobs
    bool may_run_here = true;  // the walk's thread may run it instead of waiting

   protected:
    std::exception_ptr error;

   private:
    friend class OrderedPool;
    bool done_ = false;  // under the pool's mutex
  };

  // `waiting`: called now and then while the walk's thread waits.
  explicit OrderedPool(unsigned workers, std::function<void()> waiting = {});
  // The workers run every job queued, then end: an error ended the walk,
  // and each job stands for something the walk has begun.
  ~OrderedPool();
  OrderedPool(const OrderedPool&) = delete;
  OrderedPool& operator=(const OrderedPool&) = delete;

  // Queues the next job and shows the jobs done at the front, waiting when
  // too many are in hand.
  void Add(std::unique_ptr<Job> job);
  // Room for one more job in hand before it is made, for a job that holds
  // open files from its making.
  void MakeRoom() { ShowUntil(limit_ - 1); }
  // Waits for every job and shows what is left.
  void Finish() { ShowUntil(0); }
  bool Holding() const { return !in_hand_.empty(); }

 private:
  void Work(unsigned slot);
  void Run(Job& job, unsigned slot);
  // Runs the next queued job here if it may; false when there is none such.
  bool RunOneHere();
  // Shows the jobs done at the front, in order, until no more than `keep`
  // are in hand, running a queued job here or waiting as needed. Once a
  // job's Show raised, nothing more is shown: every call raises it again.
  void ShowUntil(size_t keep);
  void WaitFor(const Job& front);

  const unsigned workers_;
  const size_t limit_;  // jobs in hand at most
  const std::function<void()> waiting_;
  std::deque<std::unique_ptr<Job>> in_hand_;  // handed over, not yet shown; only the walk's thread
  std::exception_ptr failed_;                 // what a Show raised
  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<Job*> queue_;  // handed over, not yet taken
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace ls
