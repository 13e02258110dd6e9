// The ordered pool under stage 1's copies and stage 2's pages: jobs shown
// in the order handed over, an error at its turn.
#include "run/parallel/ordered_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <vector>

namespace ls {
namespace {

struct Shown {
  std::vector<int> jobs;
  std::vector<unsigned> slots;
};

class TestJob : public OrderedPool::Job {
 public:
  TestJob(int n, Shown& shown, std::function<void()> work) : n_(n), shown_(shown), work_(work) {}
  void Run(unsigned slot) override {
    slot_ = slot;
    if (work_) work_();
  }
  void Show() override {
    if (error) std::rethrow_exception(error);
    shown_.jobs.push_back(n_);
    shown_.slots.push_back(slot_);
  }

 private:
  int n_;
  Shown& shown_;
  std::function<void()> work_;
  unsigned slot_ = 0;
};

// The first job, on the one worker, cannot end before the second has run
// on the walk's thread; they are still shown first to second.
TEST(OrderedPool, ShowsJobsInTheOrderHandedOverWhicheverEndsFirst) {
  Shown shown;
  std::promise<void> second_ran;
  {
    OrderedPool pool(1);
    auto first = std::make_unique<TestJob>(0, shown, [&] { second_ran.get_future().wait(); });
    first->wake_now = true;
    first->may_run_here = false;
    pool.Add(std::move(first));
    pool.Add(std::make_unique<TestJob>(1, shown, [&] { second_ran.set_value(); }));
    pool.Add(std::make_unique<TestJob>(2, shown, nullptr));
    pool.Finish();
  }
  EXPECT_EQ(shown.jobs, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(shown.slots.at(0), 0u);  // the worker
  EXPECT_EQ(shown.slots.at(1), 1u);  // the walk's thread
}

// A job's error is raised at its turn: the jobs before it are shown, none
// after it, not even by a later Finish, and every job handed over runs.
TEST(OrderedPool, AnErrorComesAtItsTurnAndEveryJobHandedOverStillRuns) {
  Shown shown;
  std::atomic<int> ran{0};
  int handed = 0;
  {
    OrderedPool pool(2);
    try {
      for (int n = 0; n < 40; ++n, ++handed)  // more than the pool holds in hand
        pool.Add(std::make_unique<TestJob>(n, shown, [&ran, n] {
          ++ran;
          if (n == 5) throw std::runtime_error("job 5");
        }));
      pool.Finish();
      ADD_FAILURE() << "no error raised";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "job 5");
    }
    EXPECT_THROW(pool.Finish(), std::runtime_error);
  }
  EXPECT_EQ(shown.jobs, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(ran, handed + 1);  // the one whose Add raised was queued first
}

// Each job stands for something the walk has begun (a created file, opened
// variants): closing without Finish, as an error does, still runs every
// job queued, even those no worker was woken for.
TEST(OrderedPool, ClosingRunsTheJobsStillQueued) {
  Shown shown;
  std::atomic<int> ran{0};
  {
    OrderedPool pool(2);
    for (int n = 0; n < 2; ++n) {  // too few to wake a worker
      auto job = std::make_unique<TestJob>(n, shown, [&ran] { ++ran; });
      job->may_run_here = false;
      pool.Add(std::move(job));
    }
  }
  EXPECT_EQ(ran, 2);
  EXPECT_TRUE(shown.jobs.empty());
}

}  // namespace
}  // namespace ls
