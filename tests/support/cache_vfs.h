// A file system for power-cut tests that models a disk cache: every call
// goes to a file system in memory (what the program sees), while what is
// on the disk lags behind. A write, a cut, the making and the removal of a
// file wait in the cache until the file they belong to is flushed (Sync);
// a power cut keeps of what waits any part, in any order the test chooses.
// After the cut the program goes on in memory as if nothing had happened
// (so that it runs to its end in the test), but nothing more reaches the
// cache or the disk.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/memory_vfs.h"

namespace platform::testing {

class CacheVfs : public Vfs {
 public:
  // What waits in the cache. A write is cut into pieces of kPiece bytes at
  // most, each of which may reach the disk without the others.
  static constexpr int32_t kPiece = 1024;
  struct Pending {
    enum Kind { kCreate, kRemove, kWrite, kTruncate } kind;
    std::string name;
    int64_t offset = 0;  // kWrite; kTruncate: the new length
    std::string bytes;   // kWrite
  };

  // The disk holds these files at the start.
  void SetFile(const std::string& name, std::string bytes);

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

  // The power goes after `n` more calls (0: at once; -1: never).
  void CutPowerAfter(int n) { calls_left_ = n; }
  bool PowerCut() const { return calls_left_ == 0; }
  // Calls made so far.
  int calls = 0;

  const std::vector<Pending>& Waiting() const { return pending_; }
  // The files on the disk after the cut, when of what waited those for
  // which keep(i, pending) says so reached it, in their order.
  std::map<std::string, std::string> DiskAfterCut(
      const std::function<bool(size_t, const Pending&)>& keep) const;

 private:
  // Counts the call; false once the power is gone.
  bool Powered();
  std::string NameOf(File* f) const;
  static void Apply(std::map<std::string, std::string>& disk, const Pending& p);

  MemoryVfs live_;
  std::map<std::string, std::string> disk_;
  std::vector<Pending> pending_;
  std::map<File*, std::string> names_;
  int calls_left_ = -1;
};

}  // namespace platform::testing
