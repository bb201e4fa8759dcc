// Power cuts during a removal, on a file system that models a disk behind a
// write cache (tests/support/power_cut_vfs.h): the removal runs once, and
// after every one of its writes, cuts and flushes, every content the disk
// may then hold is checked to have each record that was not to be removed
// at least once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "recfile/recfile.h"
#include "tests/recfile/records.h"
#include "tests/recfile/recording_port.h"
#include "tests/support/fake_host.h"
#include "tests/support/power_cut_vfs.h"

namespace recfile_test {
namespace {

using platform::testing::PowerCutVfs;

constexpr char kName[] = "2019W417.3";

class PowerCutTest : public ::testing::Test {
 protected:
  PowerCutTest() : prev_vfs_(platform::SetVfs(&fs)) {
    fs.SetFile(kName, RecordsBytes(kRecords));
  }
  ~PowerCutTest() override {
    Engine = saved_engine_;
    platform::SetVfs(prev_vfs_);
  }

  // After every step of the run, every content the disk may hold has each
  // record that is not in `removed` at least once. Returns how many
  // contents were looked at.
  int64_t CheckEveryCrash(const std::vector<int>& removed) {
    int64_t seen = 0;
    for (int step = 0; step <= fs.Steps(); ++step) {
      SCOPED_TRACE(testing::Message()
                   << "power cut after step " << step
                   << (step > 0 ? " (" + fs.StepName(step - 1) + ")" : ""));
      const bool all = fs.ForEachCrash(step, [&](const PowerCutVfs::Disk& disk) {
        ++seen;
        const std::string bytes = OnDisk(disk);
        const std::vector<int> ids = IdsOf(bytes);
        for (int id = 0; id < kRecords; ++id) {
          if (std::find(removed.begin(), removed.end(), id) != removed.end()) continue;
          if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
            ADD_FAILURE() << "record " << id << " lost in a disk of "
                          << bytes.size() << " bytes";
            return false;
          }
        }
        return true;
      });
      if (!all) return seen;
    }
    return seen;
  }

  // The data file on a disk after a crash; none there is an empty one.
  static std::string OnDisk(const PowerCutVfs::Disk& disk) {
    const auto it = disk.find(kName);
    return it == disk.end() ? std::string() : it->second;
  }

  static constexpr int kRecords = 12;
  // Pages as small as a record: each record reaches the disk on its own.
  PowerCutVfs fs{kSize};
  platform::testing::FakeHost host;
  RecordingPort port;

 private:
  const EngineState saved_engine_ = Engine;
  platform::Vfs* prev_vfs_;
};

TEST_F(PowerCutTest, AListPassAndARangePassLoseNoRecordAtAnyStep) {
  struct Case {
    const char* what;
    int32_t block;  // records
    std::vector<RemovalRun> runs;
    std::vector<int> removed;
  };
  for (const Case& c : {
           Case{"list", 2, {{1, 1}, {4, 1}, {5, 1}, {8, 1}}, {1, 4, 5, 8}},
           Case{"range", 3, {{2, 5}}, {2, 3, 4, 5, 6}},
       }) {
    SCOPED_TRACE(c.what);
    fs.SetFile(kName, RecordsBytes(kRecords));
    MoveBufferSize = c.block * kSize;
    RecordFile f;
    f.Init(kName, kSize);
    ASSERT_TRUE(f.Open());
    RemovalOutcome outcome;
    ASSERT_TRUE(f.RemoveRecords(c.runs, &outcome));
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(IdsOf(fs.Cache().FileBytes(kName)), IdsWithout(kRecords, c.removed));
    EXPECT_GT(CheckEveryCrash(c.removed), fs.Steps());
  }
}

TEST_F(PowerCutTest, ATailCutLosesNoRecordBeforeIt) {
  RecordFile f;
  f.Init(kName, kSize);
  ASSERT_TRUE(f.Open());
  ASSERT_TRUE(f.SeekRecord(8));
  RemovalOutcome outcome;
  ASSERT_TRUE(f.RemoveTail(&outcome));
  ASSERT_TRUE(f.Close());
  EXPECT_EQ(IdsOf(fs.Cache().FileBytes(kName)), IdsWithout(kRecords, {8, 9, 10, 11}));
  CheckEveryCrash({8, 9, 10, 11});
}

// The model finds what a pass loses that cuts the file before its moves
// are on the disk: the cut may reach the disk alone, and the shorter file
// then ends before the last records have reached their new places.
TEST_F(PowerCutTest, ACutBeforeTheFlushOfTheMovesLosesRecords) {
  platform::File* file = nullptr;
  ASSERT_EQ(fs.Open(kName, platform::kAccessReadWrite,
                      platform::kShareValueDenyNone, &file),
            platform::kOk);
  // Record 3 out: records 4 .. 11 one place down, then the cut.
  const std::string moved = RecordsBytes(kRecords).substr(4 * kSize);
  int32_t done = 0;
  ASSERT_EQ(fs.Write(file, 3 * kSize, moved.data(),
                       static_cast<int32_t>(moved.size()), &done),
            platform::kOk);
  ASSERT_EQ(fs.Truncate(file, (kRecords - 1) * kSize), platform::kOk);
  ASSERT_EQ(fs.Sync(file), platform::kOk);
  ASSERT_EQ(fs.Close(file), platform::kOk);
  int lost = 0;
  fs.ForEachCrash(2, [&](const PowerCutVfs::Disk& disk) {
    const std::vector<int> ids = IdsOf(OnDisk(disk));
    for (int id = 0; id < kRecords; ++id)
      if (id != 3 && std::find(ids.begin(), ids.end(), id) == ids.end()) ++lost;
    return true;
  });
  EXPECT_GT(lost, 0);
}

}  // namespace
}  // namespace recfile_test
