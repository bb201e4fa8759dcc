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
#include "tests/support/fake_host.h"
#include "tests/support/fault_vfs.h"
#include "tests/support/temp_dir.h"
#include "recfile/recfile.h"
#include "tests/recfile/records.h"

namespace recfile_test {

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
