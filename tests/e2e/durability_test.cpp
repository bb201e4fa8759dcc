// The real program against what a disk or a file server does to it: a
// flush or a close that fails (strace makes the call fail with EIO), a
// file-size limit that ends a write inside a record, a lease another
// process holds on the file, a file too long to count, and a power cut
// right after the cut on ext4 over a loop device.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/recfile/records.h"
#include "tests/support/linux/process.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::testing::Process;
using platform::testing::ProcessOptions;
using platform::testing::ProcessResult;
using platform::testing::RunProcess;
using recfile_test::IdsWithout;
using recfile_test::RecordIds;
using recfile_test::WriteRecords;

const std::string kRecdrop = RD_BUILD_DIR "/recdrop";
const std::string kLeaseHolder = RD_BUILD_DIR "/support/lease_holder";
constexpr int kTimeoutMs = 60000;
constexpr int kSize = recfile_test::kSize;

const std::string kBanner =
    "Program do usuwania uszkodzonych rekordow z danych zapisow do QL417\n";
// A pass whose journal stays: the next run finishes it.
const std::string kResume = " Dokonczy je nastepne uruchomienie programu z tym plikiem !";
const std::string kRestore = " Odtworz plik z kopii !";
// The cause at the end of a failure line: EIO on a write, a flush or a
// close.
const std::string kWriteFault = " (blad zapisu, kod 29)";

bool Runs(const std::string& program, const std::vector<std::string>& args) {
  return RunProcess(program, args, {}, 10000).exit_code == 0;
}

class DurabilityTest : public ::testing::Test {
 protected:
  std::string Data() const { return dir.Path("2019W417.3"); }
  // The console lines a run on the data file prints.
  std::string Lines(const std::vector<std::string>& lines) const {
    std::string out = kBanner + "Usuwanie danych z pliku " + Data() + "\n";
    for (const std::string& line : lines) out += line + "\n";
    return out + "Koniec usuwania\n";
  }

  platform::testing::TempDir dir;
};

// strace fails the n-th call of a kind on the data file with EIO. After a
// change, the run ends with code 3 and the line telling what the file may
// hold; a flush that fails when nothing changed changes nothing.
TEST_F(DurabilityTest, AFailedFlushOrCloseAfterAChange) {
  if (!Runs("strace", {"-qq", "-o", "/dev/null", "true"}))
    GTEST_SKIP() << "strace cannot trace here";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string inject;
    int exit_code;
    std::vector<std::string> lines;
    std::vector<int> left;
  };
  std::vector<int> uncut = IdsWithout(20, {4});
  uncut.push_back(19);
  for (const Case& c : {
           Case{"the flush before the cut", {"5"}, "fdatasync:error=EIO:when=1", 3,
                {"Nr :5 TRUE",
                 "BLAD : usuwanie przerwane, w pliku sa podwojone rekordy nr 20." + kResume +
                     kWriteFault},
                uncut},
           Case{"the flush after the cut", {"5"}, "fdatasync:error=EIO:when=2", 3,
                {"Nr :5 TRUE",
                 "BLAD : zapis na dysk nieudany, plik moze nie byc skrocony i miec "
                 "podwojone rekordy nr 20." + kResume + kWriteFault},
                IdsWithout(20, {4})},
           Case{"the close", {"5"}, "close:error=EIO:when=1", 3,
                {"Nr :5 TRUE",
                 "BLAD : zamkniecie pliku nieudane, zmiany moga nie byc zapisane na dysku." +
                     kRestore + kWriteFault},
                IdsWithout(20, {4})},
           Case{"the tail's flush", {"-T", "15"}, "fdatasync:error=EIO:when=1", 3,
                {"TRUE", "BLAD : zapis na dysk nieudany, plik moze nie byc skrocony. "
                         "Dokonczy je nastepne uruchomienie programu z tym plikiem !" +
                             kWriteFault},
                IdsWithout(20, {14, 15, 16, 17, 18, 19})},
           Case{"the flush, nothing removed", {"25"}, "fdatasync:error=EIO:when=1", 0,
                {"Nr :25 FALSE"}, IdsWithout(20, {})},
       }) {
    SCOPED_TRACE(c.what);
    WriteRecords(Data(), 20);
    std::filesystem::remove(Data() + ".rdj");  // left by the case before
    std::vector<std::string> args = {"-qq", "-o", "/dev/null", "-P", Data(),
                                     "-e", "inject=" + c.inject, kRecdrop, Data()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult r = RunProcess("strace", args, {}, kTimeoutMs);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(r.out, Lines(c.lines));
    EXPECT_EQ(RecordIds(Data()), c.left);
  }
}

// A file-size limit (SIGXFSZ ignored, so that the write fails instead of
// ending the program) ends the block write 500 bytes into record 13's
// place, which now begins with record 15: both removals made, the line
// naming record 13 and the one now twice, code 3; the bytes after the
// limit are as they were. The next run finishes the pass from that place.
TEST_F(DurabilityTest, AWriteEndingInsideARecord) {
  if (!Runs("prlimit", {"--version"})) GTEST_SKIP() << "no prlimit (util-linux)";
  WriteRecords(Data(), 20);
  std::filesystem::remove(Data() + ".rdj");
  const std::string before = recfile_test::ReadAll(Data());
  const int64_t limit = 12 * kSize + 500;  // past the journal's pages
  const ProcessResult r = RunProcess(
      "sh",
      {"-c", "trap '' XFSZ; exec prlimit --fsize=" + std::to_string(limit) + " \"$@\"",
       "sh", kRecdrop, Data(), "3", "7"},
      {}, kTimeoutMs);
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(r.out, Lines({"Nr :3 TRUE", "Nr :7 TRUE",
                          "BLAD : usuwanie przerwane, w pliku sa podwojone rekordy nr 14. "
                          "Rekord nr 13 jest czesciowo nadpisany." + kResume}));
  const std::vector<int> left = IdsWithout(20, {2, 6});
  std::string expected = before;
  for (int place = 2; place < 12; ++place)
    expected.replace(static_cast<size_t>(place) * kSize, kSize,
                     recfile_test::RecordBytes(left[static_cast<size_t>(place)]));
  expected.replace(12 * kSize, 500, recfile_test::RecordBytes(left[12]).substr(0, 500));
  EXPECT_EQ(recfile_test::ReadAll(Data()), expected);

  const ProcessResult next = RunProcess(kRecdrop, {Data(), "-T", "99999999"}, {}, kTimeoutMs);
  EXPECT_EQ(next.exit_code, 5) << next.out;
  EXPECT_EQ(RecordIds(Data()), left);
  EXPECT_FALSE(std::filesystem::exists(Data() + ".rdj"));
}

// Another process holds a lease on the file and is asked to let go when
// recdrop opens it; it does so 300 ms later. The open is tried again
// meanwhile, as for a file another station holds, and the removal made.
TEST_F(DurabilityTest, ALeaseIsWaitedFor) {
  WriteRecords(Data(), 10);
  Process holder;
  ProcessOptions options;
  options.input_pipe = true;
  ASSERT_TRUE(holder.Start(kLeaseHolder, {Data(), "write", "300"}, options));
  std::string line;
  ASSERT_TRUE(holder.ReadLine(&line, 10000));
  if (line == "refused") GTEST_SKIP() << "no lease on this file system: " << holder.Wait(10000).err;
  ASSERT_EQ(line, "leased");
  const ProcessResult r = RunProcess(kRecdrop, {Data(), "5"}, {}, kTimeoutMs);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, Lines({"Nr :5 TRUE"}));
  EXPECT_EQ(RecordIds(Data()), IdsWithout(10, {4}));
  const ProcessResult held = holder.Wait(10000);
  EXPECT_EQ(line + "\n" + held.out, "leased\nasked\nreleased\n");
}

// A sparse file of 3 TiB holds more records than a position counts: the
// removals are FALSE, the reason goes to standard error, nothing is cut.
TEST_F(DurabilityTest, AFileTooLongToCountIsRefused) {
  WriteRecords(Data(), 3);
  const auto length = static_cast<std::uintmax_t>(3) << 40;
  std::error_code error;
  std::filesystem::resize_file(Data(), length, error);
  if (error) GTEST_SKIP() << "no sparse file of 3 TiB here: " << error.message();
  const ProcessResult r = RunProcess(kRecdrop, {Data(), "2147483647"}, {}, kTimeoutMs);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, Lines({"Nr :2147483647 FALSE"}));
  EXPECT_EQ(r.err, "BLAD : plik ma ponad 2147483647 rekordow, nic nie zmieniono\n");
  EXPECT_EQ(std::filesystem::file_size(Data()), length);
}

// ---- A power cut on a real file system --------------------------------------

// An ext4 file system in an image file on a loop device, mounted for the
// life of the object; why it cannot be had here, otherwise.
class LoopDisk {
 public:
  LoopDisk(const std::string& image, const std::string& mount_point, bool make)
      : mount_point_(mount_point) {
    if (::geteuid() != 0) {
      why_ = "a loop device needs root";
      return;
    }
    if (make) {
      std::error_code error;
      std::ofstream(image, std::ios::binary).close();
      std::filesystem::resize_file(image, 32 << 20, error);
      const ProcessResult mkfs = RunProcess("mkfs.ext4", {"-q", "-F", image}, {}, kTimeoutMs);
      if (error || mkfs.exit_code != 0) {
        why_ = "mkfs.ext4 failed: " + mkfs.err;
        return;
      }
    }
    const ProcessResult loop = RunProcess("losetup", {"--find", "--show", image}, {}, kTimeoutMs);
    if (loop.exit_code != 0) {
      why_ = "no loop device: " + loop.err;
      return;
    }
    device_ = loop.out.substr(0, loop.out.find('\n'));
    std::filesystem::create_directories(mount_point);
    const ProcessResult mount =
        RunProcess("mount", {"-t", "ext4", device_, mount_point}, {}, kTimeoutMs);
    if (mount.exit_code != 0) {
      why_ = "the loop device does not mount: " + mount.err;
      return;
    }
    mounted_ = true;
  }
  ~LoopDisk() {
    if (mounted_) RunProcess("umount", {mount_point_}, {}, kTimeoutMs);
    if (!device_.empty()) RunProcess("losetup", {"-d", device_}, {}, kTimeoutMs);
  }
  LoopDisk(const LoopDisk&) = delete;
  LoopDisk& operator=(const LoopDisk&) = delete;

  const std::string& why() const { return why_; }

 private:
  std::string mount_point_;
  std::string device_;
  bool mounted_ = false;
  std::string why_;
};

bool Fsync(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  const bool ok = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  return ok;
}

// -Z 5 40 on 2000 records: strace holds the program for 5 s just after its
// cut, before the flush that follows it. The file system's journal is then
// committed (another file's fsync commits the new length with it, but not
// the file's own data, which is written in place), and the disk image
// copied: what a power cut at that moment leaves. Mounted again (the
// journal replayed), the copy holds every record that was not to be
// removed at least once.
TEST_F(DurabilityTest, APowerCutRightAfterTheCutLosesNoRecord) {
  if (!Runs("strace", {"-qq", "-o", "/dev/null", "true"}))
    GTEST_SKIP() << "strace cannot trace here";
  std::vector<int> removed;  // records 5 to 40
  for (int id = 4; id < 40; ++id) removed.push_back(id);
  const std::string image = dir.Path("disk.img");
  std::vector<int> ids;
  {
    LoopDisk disk(image, dir.Path("disk"), true);
    if (!disk.why().empty()) GTEST_SKIP() << disk.why();
    const std::string data = dir.Path("disk/2019W417.3");
    WriteRecords(data, 2000);
    ASSERT_TRUE(Fsync(data));
    Process run;
    ASSERT_TRUE(run.Start("strace", {"-qq", "-o", "/dev/null", "-P", data, "-e",
                                     "inject=ftruncate:delay_exit=5s", kRecdrop, data,
                                     "-Z", "5", "40"}));
    const auto cut = static_cast<std::uintmax_t>(2000 - 36) * kSize;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::filesystem::file_size(data) != cut &&
           std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(std::filesystem::file_size(data), cut) << "the cut did not come";
    const std::string other = dir.Path("disk/other");
    std::ofstream(other) << "commit";
    ASSERT_TRUE(Fsync(other));
    std::filesystem::copy_file(image, dir.Path("cut.img"));
    // Let go after its pause, the program ends as it would have.
    EXPECT_EQ(run.Wait(kTimeoutMs).exit_code, 0);
    EXPECT_EQ(RecordIds(data), IdsWithout(2000, removed));
  }
  {
    LoopDisk copy(dir.Path("cut.img"), dir.Path("copy"), false);
    ASSERT_EQ(copy.why(), "");
    ids = RecordIds(dir.Path("copy/2019W417.3"));
  }
  ASSERT_FALSE(ids.empty());
  for (int id : IdsWithout(2000, removed)) {
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << "record " << id + 1 << " lost";
  }
  for (int id : ids) EXPECT_GE(id, 0) << "a record altered";
}

}  // namespace
