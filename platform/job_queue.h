// Jobs that run one at a time, in the order they were handed over, on a
// thread that a host starts for them (platform::Vfs::Beside): the queue
// itself, which every host shares; the thread is the host's.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

#include "platform/platform.h"

namespace platform {

class JobQueue {
 public:
  // A host's start of the thread of a queue: a thread of the host's own,
  // on which no signal is taken, that calls queue->Serve(); false when
  // none could be started. The host's part is that call alone.
  using Spawn = bool (*)(JobQueue* queue);
  // Starts the thread that runs the jobs, once, through `spawn`. Jobs
  // handed over before, or when no thread could be started, run at once
  // in the caller.
  void Start(Spawn spawn);
  bool Started() const { return started_; }
  // Hands over a job; it runs after every job handed over before it.
  void Post(std::function<void()> job);
  // Returns once every job handed over so far has ended.
  void Await();
  // The thread's life: it runs the jobs as they come, until the process
  // ends.
  void Serve();

 private:

  bool started_ = false;
  bool tried_ = false;
  std::mutex mutex_;
  std::condition_variable posted_;
  std::condition_variable ended_;
  std::deque<std::function<void()>> jobs_;
  bool running_ = false;  // a job taken from jobs_ is running
};

// The lanes of jobs beside the caller (Vfs::Beside), a queue each, for the
// life of the process: a host's file system keeps one, with the function
// that starts its threads (each lane's on its first job).
class BesideLanes {
 public:
  using Spawn = JobQueue::Spawn;
  explicit BesideLanes(Spawn spawn) : spawn_(spawn) {}
  void Post(int lane, std::function<void()> job);
  // A lane's jobs may hand over jobs to the lanes after it: those are
  // awaited after it.
  void Await();

 private:
  Spawn spawn_;
  JobQueue lanes_[kBesideLanes];
};

// A host's file system, whose jobs beside the caller go to the lanes that
// `lanes` gives (the host's, made on their first use).
class VfsWithLanes : public Vfs {
 public:
  explicit VfsWithLanes(BesideLanes& (*lanes)()) : lanes_(lanes) {}
  void Beside(int lane, std::function<void()> job) override {
    lanes_().Post(lane, std::move(job));
  }
  void AwaitBeside() override { lanes_().Await(); }

 private:
  BesideLanes& (*lanes_)();
};

}  // namespace platform
