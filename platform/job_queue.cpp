/*
 * Jobs queue under a mutex and run in order on one thread per lane, or directly in the caller
 * while no thread has started.
 */
#include "platform/job_queue.h"

#include <utility>

namespace platform {

void JobQueue::Start(Spawn spawn) {
  if (tried_) return;
  tried_ = true;
  started_ = spawn(this);
}

void JobQueue::Post(std::function<void()> job) {
  if (!started_) {
    job();
    return;
  }
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    jobs_.push_back(std::move(job));
  }
  posted_.notify_one();
}

void JobQueue::Await() {
  if (!started_) return;
  std::unique_lock<std::mutex> hold(mutex_);
  ended_.wait(hold, [&] { return jobs_.empty() && !running_; });
}

void JobQueue::Serve() {
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    posted_.wait(hold, [&] { return !jobs_.empty(); });
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    // Set under the same lock as the pop, so Await cannot miss a job in progress.
    running_ = true;
    hold.unlock();
    job();
    // Destroys the captures while unlocked and still counted as running: their destructors may
    // call Post, and Await outlasts them.
    job = nullptr;
    hold.lock();
    running_ = false;
    if (jobs_.empty()) ended_.notify_all();
  }
}

void BesideLanes::Post(int lane, std::function<void()> job) {
  JobQueue& jobs = lanes_[lane];
  jobs.Start(spawn_);
  jobs.Post(std::move(job));
}

void BesideLanes::Await() {
  for (JobQueue& jobs : lanes_) jobs.Await();
}

}  // namespace platform
