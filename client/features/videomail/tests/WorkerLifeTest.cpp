// The hand-over of a worker object between its owner and its thread: exactly
// one of them deletes it, however their ends interleave.
#include "videomail/WorkerLife.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace {

struct Worker {
  CWorkerLife life;
  std::atomic<int>* deletions;
  ~Worker() { deletions->fetch_add(1); }
};

void Spin(unsigned n) {
  std::atomic<unsigned> i{0};
  while (i.fetch_add(1, std::memory_order_relaxed) < n) {
  }
}

TEST(WorkerLifeTest, OwnerAndWorkerDecideWhoDeletesWithoutARace) {
  std::atomic<int> deletions{0};
  std::mt19937 random(7);
  constexpr int kRounds = 2000;
  for (int round = 0; round < kRounds; ++round) {
    auto* worker = new Worker{{}, &deletions};
    worker->life.Started();
    const unsigned workerDelay = random() % 2000, ownerDelay = random() % 2000;
    std::thread thread([worker, workerDelay] {
      Spin(workerDelay);
      if (worker->life.Finish()) delete worker;
    });
    Spin(ownerDelay);
    if (worker->life.Release()) delete worker;
    thread.join();
  }
  EXPECT_EQ(deletions.load(), kRounds);
}

TEST(WorkerLifeTest, AWorkerThatNeverRanIsTheOwners) {
  CWorkerLife life;
  EXPECT_FALSE(life.IsRunning());
  EXPECT_TRUE(life.Release());
  CWorkerLife failed;
  failed.Started();
  EXPECT_FALSE(failed.Finish());  // the thread did not start: the owner ends it
  EXPECT_TRUE(failed.Release());
  CWorkerLife ended;
  ended.Started();
  EXPECT_TRUE(ended.IsRunning());
  EXPECT_FALSE(ended.Release());
  EXPECT_TRUE(ended.Finish());
}

}  // namespace
