// What the record-file tests share: real data files in a fresh directory
// with recognisable records, the real file system behind a FaultVfs, the
// fake clock, console and environment, the engine's state put back after
// each test, a recording port (recording_port.h), and a competitor that
// holds locks through an open of its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/platform.h"
#include "tests/support/fake_host.h"
#include "tests/support/fault_vfs.h"
#include "tests/support/temp_dir.h"
#include "recfile/journal.h"
#include "recfile/recfile.h"
#include "tests/recfile/records.h"
#include "tests/recfile/recording_port.h"

namespace recfile_test {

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

class EngineTest : public ::testing::Test {
 protected:
  // Faults are the data file's; its journal beside it works (a test that
  // faults the journal says so).
  EngineTest() : prev_vfs_(platform::SetVfs(&vfs)) { vfs.FaultOnlyOn(Path()); }
  ~EngineTest() override {
    Engine = saved_engine_;
    platform::SetVfs(prev_vfs_);
  }

  std::string Path(const std::string& name = "2019W417.3") const {
    return dir.Path(name);
  }

  // A record file over `count` records (plus `extra` bytes), opened; a
  // journal that a pass before left beside it is gone.
  void OpenRecords(RecordFile& f, int count, int extra = 0) {
    WriteRecords(Path(), count, extra);
    std::filesystem::remove(platform::testing::PathOf(JournalNameOf(Path())));
    f.Init(Path(), kSize);
    ASSERT_TRUE(f.Open()) << f.lastError;
  }

  platform::testing::FakeHost host;
  platform::testing::FaultVfs vfs{platform::HostVfs()};
  platform::testing::TempDir dir;

 private:
  // The engine's settings and port as they were before the test.
  const EngineState saved_engine_ = Engine;
  platform::Vfs* prev_vfs_;
};

}  // namespace recfile_test
