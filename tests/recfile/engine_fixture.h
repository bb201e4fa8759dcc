// What the record-file tests share: real data files in a fresh directory
// with recognisable records, the real file system behind a FaultVfs, the
// fake clock, console and environment, scripted message-box answers, and a
// competitor that holds locks through an open of its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dialogs/controls/commands.h"
#include "dialogs/msgbox.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/testing/fake_host.h"
#include "platform/testing/fault_vfs.h"
#include "platform/testing/temp_dir.h"
#include "recfile/recfile.h"

namespace recfile_test {

constexpr int kSize = 1024;

// Record `id`: every byte is 1 + id % 250 except the first four, which
// hold id itself. No record of ours is all zeros.
inline std::string RecordBytes(int id, int size = kSize) {
  std::string r(static_cast<size_t>(size), static_cast<char>(1 + id % 250));
  for (int i = 0; i < 4 && i < size; ++i)
    r[static_cast<size_t>(i)] = static_cast<char>((id >> (8 * i)) & 0xFF);
  return r;
}

// A file of records 0 .. count-1 followed by `extra` bytes of 'x'.
inline void WriteRecords(const std::string& path, int count, int extra = 0) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (int id = 0; id < count; ++id) out << RecordBytes(id);
  out << std::string(static_cast<size_t>(extra), 'x');
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The ids of the whole records of a file, in order; -1 for a record that
// is none of ours (zeros, or a mix).
inline std::vector<int> RecordIds(const std::string& path) {
  const std::string all = ReadAll(path);
  std::vector<int> ids;
  for (size_t at = 0; at + kSize <= all.size(); at += kSize) {
    const std::string rec = all.substr(at, kSize);
    int id = 0;
    for (int i = 3; i >= 0; --i)
      id = (id << 8) | static_cast<uint8_t>(rec[static_cast<size_t>(i)]);
    ids.push_back(rec == RecordBytes(id) ? id : -1);
  }
  return ids;
}

// 0 .. n-1 without the listed ids.
inline std::vector<int> IdsWithout(int n, std::vector<int> gone) {
  std::vector<int> ids;
  for (int id = 0; id < n; ++id)
    if (std::find(gone.begin(), gone.end(), id) == gone.end()) ids.push_back(id);
  return ids;
}

inline int64_t FileLength(const std::string& path) {
  return static_cast<int64_t>(std::filesystem::file_size(path));
}

// Answers message boxes from a script and keeps what each one was asked.
// Once the script is used up, every box answers CmdCancel, as a box that
// cannot be shown does.
class ScriptedBoxes {
 public:
  struct Call {
    std::string text;
    uint16_t flags;
  };

  explicit ScriptedBoxes(std::vector<uint16_t> answers = {})
      : answers_(std::move(answers)) {
    outer_ = current_;
    current_ = this;
    prev_ = SetMessageBoxHandler(&Answer);
  }
  ~ScriptedBoxes() {
    SetMessageBoxHandler(prev_);
    current_ = outer_;
  }
  ScriptedBoxes(const ScriptedBoxes&) = delete;
  ScriptedBoxes& operator=(const ScriptedBoxes&) = delete;

  std::vector<Call> calls;

 private:
  static uint16_t Answer(uint8_t, uint8_t, uint8_t, uint8_t,
                         const ShortStr& text, uint16_t flags) {
    ScriptedBoxes& self = *current_;
    self.calls.push_back({text.Str(), flags});
    if (self.next_ >= self.answers_.size()) return CmdCancel;
    return self.answers_[self.next_++];
  }

  static inline ScriptedBoxes* current_ = nullptr;
  std::vector<uint16_t> answers_;
  size_t next_ = 0;
  ScriptedBoxes* outer_ = nullptr;
  MessageBoxHandler prev_ = nullptr;
};

// Another open of the same file, straight on the real file system: its
// locks conflict with those of the file under test like another station's.
class Competitor {
 public:
  explicit Competitor(const std::string& path) {
    EXPECT_EQ(platform::HostVfs().Open(path, platform::kAccessReadWrite,
                                       platform::kShareValueDenyNone, &file_),
              platform::kOk);
  }
  ~Competitor() {
    if (file_ != nullptr) platform::HostVfs().Close(file_);
  }
  Competitor(const Competitor&) = delete;
  Competitor& operator=(const Competitor&) = delete;

  bool Lock(uint32_t offset, uint32_t length) {
    return platform::HostVfs().Lock(file_, offset, length, true) ==
           platform::kOk;
  }
  void Unlock(uint32_t offset, uint32_t length) {
    platform::HostVfs().Lock(file_, offset, length, false);
  }
  bool LockWholeFile() { return Lock(0, 0x7FFFFFFF); }
  void UnlockWholeFile() { Unlock(0, 0x7FFFFFFF); }

 private:
  platform::File* file_ = nullptr;
};

// The module settings of the engine, put back after a test changes them.
struct SavedSettings {
  SavedSettings()
      : network(NetworkMode), count(NetRetryCount), pause(NetRetryPause),
        shares{ShareExclusive, ShareDenyWrite, ShareDenyRead, ShareDenyNone},
        move_buffer(MoveBufferSize) {}
  ~SavedSettings() {
    MoveBufferSize = move_buffer;
    NetworkMode = network;
    NetRetryCount = count;
    NetRetryPause = pause;
    ShareExclusive = shares[0];
    ShareDenyWrite = shares[1];
    ShareDenyRead = shares[2];
    ShareDenyNone = shares[3];
  }
  bool network;
  uint16_t count, pause;
  uint8_t shares[4];
  int32_t move_buffer;
};

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : prev_vfs_(platform::SetVfs(&vfs)) {}
  ~EngineTest() override { platform::SetVfs(prev_vfs_); }

  std::string Path(const std::string& name = "2019W417.3") const {
    return dir.Path(name);
  }

  // A record file over `count` records (plus `extra` bytes), opened.
  void OpenRecords(RecordFile& f, int count, int extra = 0) {
    WriteRecords(Path(), count, extra);
    f.Init(Path(), kSize);
    ASSERT_TRUE(f.Open()) << f.lastError;
  }

  platform::testing::FakeHost host;
  platform::testing::FaultVfs vfs{platform::HostVfs()};
  platform::testing::TempDir dir;
  SavedSettings settings;

 private:
  platform::Vfs* prev_vfs_;
};

}  // namespace recfile_test
