// A file system in memory that models a disk behind a write cache, for
// power-cut tests. What a program writes or cuts is in the cache at once,
// and every read sees it; the disk is sure to hold it only once a flush of
// the file has succeeded. Until then, at a power cut, the disk holds what
// it held at the last flush with some of the writes made since: the first
// of them, in the order they were made, page by page from the start of
// each (the last one it holds may be in part) -- the order in which a
// file's pages are written back and a disk that keeps the order of what it
// is given write them. The file's length is kept apart from its data, as a
// journal commits it: at a power cut it is the length at the last flush or
// any length the file had since, whatever part of the data is there. So a
// cut may reach the disk before the writes that came ahead of it. A cut
// gives no page back: a page beyond the length a cut set shows what was
// last written to it, should a crash bring the old length back.
//
// Every write, cut and flush that succeeds is a step; a test runs the
// program once and then asks for what the disk may hold after a power cut
// at any step.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/memory_vfs.h"

namespace platform::testing {

class PowerCutVfs : public MemoryVfs {
 public:
  // page_size: the unit of the cache's write-back, in bytes.
  explicit PowerCutVfs(int page_size = 4096) : page_size_(page_size) {}

  int Open(std::string_view name, int access, int share, File** out) override;
  int Create(std::string_view name, File** out) override;
  int Close(File* f) override;
  int Write(File* f, int64_t offset, const void* buf, int32_t len,
            int32_t* done) override;
  int Truncate(File* f, int64_t len) override;
  int Sync(File* f) override;

  // A file of these bytes at the name, all of it on the disk; the steps
  // made so far are forgotten.
  void Begin(const std::string& name, std::string bytes);

  // The writes, cuts and flushes made so far, of every file.
  int Steps() const { return static_cast<int>(steps_.size()); }
  // A short name of step i ("write 2048+1024", "cut 9216", "flush").
  std::string StepName(int i) const;

  // Calls see() with each content the disk may hold of the file `name`
  // after a power cut that came after the first `steps` steps (each
  // content once), as long as see() returns true. False when see() said
  // to stop, or when there would be more than `most` of them (then none
  // is given).
  bool ForEachCrash(const std::string& name, int steps,
                    const std::function<bool(const std::string&)>& see,
                    int64_t most = int64_t{1} << 20) const;

 private:
  enum class Kind { kWrite, kCut, kFlush };
  struct Step {
    std::string name;
    Kind kind;
    int64_t offset = 0;  // write: where; cut: the new length
    std::string bytes;   // write: what
  };
  void Note(File* f, Step step);

  int page_size_;
  std::map<File*, std::string> names_;       // the name of each open
  std::map<std::string, std::string> base_;  // each file as first opened
  std::vector<Step> steps_;
};

}  // namespace platform::testing
