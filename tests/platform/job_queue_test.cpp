// The queue of jobs beside the caller: at once in the caller while no
// thread runs it, else one at a time in their order on the thread, with
// Await returning once all of them have ended.
#include "platform/job_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using platform::JobQueue;

bool SpawnStdThread(JobQueue* queue) {
  std::thread([queue] { queue->Serve(); }).detach();
  return true;
}

bool SpawnNothing(JobQueue*) { return false; }

TEST(JobQueueTest, WithoutAThreadEachJobRunsAtOnceInTheCaller) {
  for (bool tried : {false, true}) {
    JobQueue jobs;
    if (tried) jobs.Start(&SpawnNothing);
    EXPECT_FALSE(jobs.Started());
    std::thread::id ran_on;
    jobs.Post([&] { ran_on = std::this_thread::get_id(); });
    EXPECT_EQ(ran_on, std::this_thread::get_id());
    jobs.Await();
  }
}

// Queues live as long as the process (their thread never ends): so do
// these.
TEST(JobQueueTest, JobsRunInTheirOrderOnTheThreadAndAreAwaited) {
  static JobQueue* const jobs = new JobQueue;
  jobs->Start(&SpawnStdThread);
  ASSERT_TRUE(jobs->Started());
  std::vector<int> order;
  std::atomic<bool> elsewhere{true};
  const std::thread::id caller = std::this_thread::get_id();
  for (int round = 0; round < 3; ++round) {
    order.clear();
    // The first job is slow: Await must not return before the last one.
    jobs->Post([&] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    for (int i = 0; i < 100; ++i)
      jobs->Post([&, i] {
        if (std::this_thread::get_id() == caller) elsewhere = false;
        order.push_back(i);
      });
    jobs->Await();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
  }
  EXPECT_TRUE(elsewhere);
}

}  // namespace
