// A file system in memory that models a disk behind a write cache, for
// power-cut tests. Every call goes to the cache, a file system in memory,
// and every read sees what it holds. The disk lags behind: what a program
// writes or cuts, and the making and the removal of a file, wait in the
// cache until the file they belong to is flushed (Sync); then the disk
// holds the file as the cache held it at the flush.
//
// The program runs once and every write, cut, making, removal and flush is
// recorded as a step, with the call that made it and the name of its file
// (the name it was opened or made under). A test then asks what the disk
// may hold after a power cut after any step (or after any call), in one of
// two ways:
//   - DiskAfter: of what waits, any part the test chooses, each part that
//     reaches the disk in its place in the order of the steps -- the widest
//     a cache may do.
//   - ForEachCrash: every disk that keeps each file's order may hold. A
//     file's steps since its flush reach the disk in the order they were
//     made, writes page by page from the start of each (of the last write
//     there, maybe only its first pages); its making or removal in its
//     place in that order. The file's length is kept apart from its data, as a journal
//     commits it: any length the file had since its flush (or its making),
//     whatever part of the data is there, so a cut may reach the disk
//     before the writes that came ahead of it. A cut gives no page back: a
//     page beyond the length a cut set shows what was last written to it,
//     should a crash bring the old length back. Each file goes its own way.
// After a cut the program goes on with the cache: in the test it runs to
// its end.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/memory_vfs.h"

namespace platform::testing {

class PowerCutVfs : public Vfs {
 public:
  // Files by name, as the disk holds them.
  using Disk = std::map<std::string, std::string>;

  // One thing that waits in the cache. A write waits page by page: each of
  // its pages may reach the disk without the others.
  struct Pending {
    enum Kind { kCreate, kRemove, kWrite, kTruncate } kind;
    std::string name;
    int64_t offset = 0;  // kWrite: where; kTruncate: the new length
    std::string bytes;   // kWrite: what
  };

  // page_size: the unit of the cache's write-back, in bytes.
  explicit PowerCutVfs(int page_size) : page_size_(page_size) {}

  int Open(std::string_view name, int access, int share, File** out) override;
  int Create(std::string_view name, File** out) override;
  int Remove(std::string_view name) override;
  int Close(File* f) override;
  int Read(File* f, int64_t offset, void* buf, int32_t len, int32_t* done) override;
  int Write(File* f, int64_t offset, const void* buf, int32_t len, int32_t* done) override;
  int Length(File* f, int64_t* len) override;
  int Truncate(File* f, int64_t len) override;
  int Sync(File* f) override;
  int Identify(File* f, std::string_view name, AtName* at) override;
  int Lock(File* f, uint32_t offset, uint32_t length, bool lock) override;
  int Stat(std::string_view name, EntryKind* kind) override;
  int CurrentDir(std::string* out) override;

  // A file of these bytes at the name, in the cache and on the disk. What
  // was recorded so far counts as having reached the disk: the steps and
  // the calls start again from none.
  void SetFile(const std::string& name, std::string bytes);
  // What the program sees.
  const MemoryVfs& Cache() const { return cache_; }

  // The calls made so far (asking for the current folder is none).
  int Calls() const { return calls_; }
  // The writes, cuts, makings, removals and flushes made so far, of every
  // file, and how many of them the first `calls` calls made.
  int Steps() const { return static_cast<int>(steps_.size()); }
  int StepsWithin(int calls) const;
  // A short name of step i ("write NAME 2048+1024", "cut NAME 9216",
  // "flush NAME", "make NAME", "remove NAME").
  std::string StepName(int i) const;

  // What waits in the cache after the first `steps` steps, in its order.
  std::vector<Pending> Waiting(int steps) const;
  // The disk after a power cut after the first `steps` steps, when of what
  // waited those for which keep(i, Waiting(steps)[i]) says so reached it.
  Disk DiskAfter(int steps, const std::function<bool(size_t, const Pending&)>& keep) const;

  // Calls see() with each disk a power cut after the first `steps` steps
  // may leave, in the model of a disk that keeps each file's order (each
  // disk once), as long as see() returns true. False when see() said to
  // stop, or when there would be more than `most` of them (then none is
  // given).
  bool ForEachCrash(int steps, const std::function<bool(const Disk&)>& see,
                    int64_t most = int64_t{1} << 20) const;

 private:
  enum class Kind { kMake, kRemove, kWrite, kCut, kFlush };
  struct Step {
    Kind kind;
    std::string name;
    int64_t offset = 0;  // write: where; cut: the new length
    std::string bytes;   // write: what
    int call = 0;        // the call that made it
  };
  // Counts the call; returns its number.
  int Call() { return calls_++; }
  void Note(int call, Kind kind, const std::string& name, int64_t offset = 0,
            std::string bytes = {});
  std::string NameOf(File* f) const;
  // The disk after the first `steps` steps, with just what was flushed;
  // waiting[i] is true for each step i that waits in the cache then.
  Disk Flushed(int steps, std::vector<bool>* waiting) const;

  int page_size_;
  MemoryVfs cache_;
  Disk start_;                          // the disk before the first step
  std::vector<Step> steps_;
  std::map<File*, std::string> names_;  // the name of each open
  int calls_ = 0;
};

}  // namespace platform::testing
