// A file system held in memory, for fuzz targets and tests that run the
// program many thousand times: named files of bytes, folders by name, opens
// with their own byte-range locks (the locks of two opens conflict where
// they overlap, as those of two stations do), and a current directory.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform::testing {

class MemoryVfs : public Vfs {
 public:
  MemoryVfs();
  ~MemoryVfs() override;

  int Open(std::string_view name, int access, int share, File** out) override;
  int Create(std::string_view name, File** out) override;
  int Remove(std::string_view name) override;
  int Close(File* f) override;
  int Read(File* f, int64_t offset, void* buf, int32_t len,
           int32_t* done) override;
  int Write(File* f, int64_t offset, const void* buf, int32_t len,
            int32_t* done) override;
  int Length(File* f, int64_t* len) override;
  int Truncate(File* f, int64_t len) override;
  int Sync(File* f) override;
  int Identify(File* f, std::string_view name, AtName* at) override;
  int Lock(File* f, uint32_t offset, uint32_t length, bool lock) override;
  int Stat(std::string_view name, EntryKind* kind) override;
  int CurrentDir(std::string* out) override;

  // --- set-up and inspection ---
  // A file of these bytes at the name; one that was there is replaced, as
  // a file renamed over it is: its opens keep the old bytes.
  void SetFile(const std::string& name, std::string bytes);
  // The name goes; its opens keep the file.
  void RemoveFile(const std::string& name) { files_.erase(name); }
  // The bytes of a file; empty when there is none.
  std::string FileBytes(const std::string& name) const;
  bool HasFile(const std::string& name) const;
  void AddFolder(const std::string& name);
  void SetCurrentDir(std::string dir) { current_dir_ = std::move(dir); }
  // Opens not closed yet.
  int OpenCount() const { return static_cast<int>(opens_.size()); }

 private:
  struct Open_;
  Open_* Find(File* f) const;

  std::map<std::string, std::shared_ptr<std::string>, std::less<>> files_;
  std::vector<std::string> folders_;
  std::vector<std::unique_ptr<Open_>> opens_;
  std::string current_dir_ = "/";
};

}  // namespace platform::testing
