// Jobs that run one at a time, in the order they were handed over, on a
// thread that a host starts for them (platform::Vfs::Beside): the queue
// itself, which every host shares; the thread is the host's.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/platform.h"

namespace platform {

class JobQueue {
 public:
  // Starts the thread that runs the jobs, once, through `spawn` (which
  // gets the function the thread runs and its argument, and says whether
  // the thread was started). Jobs handed over before, or when no thread
  // could be started, run at once in the caller.
  void Start(bool (*spawn)(void (*run)(void*), void* arg));
  bool Started() const { return started_; }
  // Hands over a job; it runs after every job handed over before it.
  void Post(std::function<void()> job);
  // Returns once every job handed over so far has ended.
  void Await();

 private:
  static void Run(void* self);
  void Loop();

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
  using Spawn = bool (*)(void (*run)(void*), void* arg);
  explicit BesideLanes(Spawn spawn) : spawn_(spawn) {}
  void Post(int lane, std::function<void()> job);
  // A lane's jobs may hand over jobs to the lanes after it: those are
  // awaited after it.
  void Await();

 private:
  Spawn spawn_;
  JobQueue lanes_[kBesideLanes];
};

}  // namespace platform
