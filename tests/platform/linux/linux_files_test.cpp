// The Linux file system backend on real files: opening, creating,
// transfers, lengths, locks (within this process and against another
// process), lookups and the error codes they give.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/host.h"
#include "platform/platform.h"
#include "tests/support/linux/process.h"

namespace {

using platform::EntryKind;
using platform::File;
using platform::HostVfs;
using platform::testing::TempDir;

const std::string kHostProbe = RD_BUILD_DIR "/support/host_probe";

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An open file that is closed with the object.
class Opened {
 public:
  Opened(const std::string& path, int access = platform::kAccessReadWrite) {
    code = HostVfs().Open(path, access, platform::kShareValueDenyNone, &file);
  }
  ~Opened() {
    if (file != nullptr) HostVfs().Close(file);
  }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;

  bool Lock(uint32_t offset, uint32_t length, bool lock = true) {
    return HostVfs().Lock(file, offset, length, lock) == platform::kOk;
  }
  void Close() {
    EXPECT_EQ(HostVfs().Close(file), platform::kOk);
    file = nullptr;
  }

  int code;
  File* file = nullptr;
};

class LinuxVfsTest : public ::testing::Test {
 protected:
  LinuxVfsTest() {
    WriteFile(dir.Path("data"), "0123456789");
    std::filesystem::create_directory(dir.Path("folder"));
  }
  TempDir dir;
};

TEST_F(LinuxVfsTest, OpenTakesExistingFilesOnly) {
  const std::string too_long(300, 'n');
  struct Case {
    std::string name;
    int access;
    int code;
  };
  for (const Case& c : {
           Case{"data", platform::kAccessRead, platform::kOk},
           Case{"data", platform::kAccessWrite, platform::kOk},
           Case{"data", platform::kAccessReadWrite, platform::kOk},
           Case{"missing", platform::kAccessReadWrite, platform::kErrFileNotFound},
           Case{"nowhere/data", platform::kAccessRead, platform::kErrPathNotFound},
           Case{"data/inside", platform::kAccessRead, platform::kErrPathNotFound},
           Case{"folder", platform::kAccessRead, platform::kErrAccessDenied},
           Case{"folder", platform::kAccessReadWrite, platform::kErrAccessDenied},
           Case{too_long, platform::kAccessRead, platform::kErrNameTooLong},
           // The system would see only "data" before the NUL.
           Case{std::string("data\0x", 6), platform::kAccessRead,
                platform::kErrFileNotFound},
       }) {
    Opened f(dir.Path(c.name), c.access);
    EXPECT_EQ(f.code, c.code) << c.name << " access " << c.access;
    EXPECT_EQ(f.file != nullptr, c.code == platform::kOk) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path("missing")));
}

TEST_F(LinuxVfsTest, TheAccessValueLimitsTransfers) {
  struct Case {
    int access;
    bool reads, writes;
  };
  for (const Case& c : {Case{platform::kAccessRead, true, false},
                        Case{platform::kAccessWrite, false, true},
                        Case{platform::kAccessReadWrite, true, true}}) {
    Opened f(dir.Path("data"), c.access);
    ASSERT_EQ(f.code, platform::kOk);
    char buf[4];
    int32_t done = -1;
    EXPECT_EQ(HostVfs().Read(f.file, 0, buf, 4, &done) == platform::kOk,
              c.reads)
        << c.access;
    EXPECT_EQ(done, c.reads ? 4 : 0);
    EXPECT_EQ(HostVfs().Write(f.file, 0, "ABCD", 4, &done) == platform::kOk,
              c.writes)
        << c.access;
    EXPECT_EQ(done, c.writes ? 4 : 0);
  }
}

TEST_F(LinuxVfsTest, ShortReadsAreReportedThroughDone) {
  Opened f(dir.Path("data"));
  char buf[8] = {};
  struct Case {
    int64_t offset;
    int32_t done;
  };
  for (const Case& c : {Case{0, 8}, Case{6, 4}, Case{10, 0}, Case{1000, 0}}) {
    int32_t done = -1;
    EXPECT_EQ(HostVfs().Read(f.file, c.offset, buf, 8, &done), platform::kOk);
    EXPECT_EQ(done, c.done) << c.offset;
  }
  EXPECT_EQ(std::string(buf, 4), "6789");
}

TEST_F(LinuxVfsTest, LengthTruncateWriteAndSync) {
  Opened f(dir.Path("data"));
  int64_t len = -1;
  ASSERT_EQ(HostVfs().Length(f.file, &len), platform::kOk);
  EXPECT_EQ(len, 10);
  ASSERT_EQ(HostVfs().Truncate(f.file, 4), platform::kOk);
  int32_t done = 0;
  ASSERT_EQ(HostVfs().Write(f.file, 6, "xy", 2, &done), platform::kOk);
  EXPECT_EQ(done, 2);
  ASSERT_EQ(HostVfs().Sync(f.file), platform::kOk);
  ASSERT_EQ(HostVfs().Length(f.file, &len), platform::kOk);
  EXPECT_EQ(len, 8);
  f.Close();
  EXPECT_EQ(ReadFile(dir.Path("data")), std::string("0123\0\0xy", 8));
}

TEST_F(LinuxVfsTest, CreateMakesOrEmptiesAFile) {
  for (const std::string name : {"data", "new"}) {
    File* f = nullptr;
    ASSERT_EQ(HostVfs().Create(dir.Path(name), &f), platform::kOk) << name;
    int64_t len = -1;
    EXPECT_EQ(HostVfs().Length(f, &len), platform::kOk);
    EXPECT_EQ(len, 0) << name;
    int32_t done = 0;
    EXPECT_EQ(HostVfs().Write(f, 0, "ab", 2, &done), platform::kOk);
    EXPECT_EQ(HostVfs().Read(f, 0, &len, 2, &done), platform::kOk);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(HostVfs().Close(f), platform::kOk);
  }
  File* f = nullptr;
  EXPECT_EQ(HostVfs().Create(dir.Path("nowhere/new"), &f),
            platform::kErrPathNotFound);
  EXPECT_EQ(f, nullptr);
}

// CreateNew makes a new file only: one at the name stays as it is.
TEST_F(LinuxVfsTest, CreateNewLeavesAFileThereAlone) {
  File* f = nullptr;
  EXPECT_EQ(HostVfs().CreateNew(dir.Path("data"), &f), platform::kErrFileExists);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(ReadFile(dir.Path("data")), "0123456789");
  ASSERT_EQ(HostVfs().CreateNew(dir.Path("new"), &f), platform::kOk);
  int64_t len = -1;
  EXPECT_EQ(HostVfs().Length(f, &len), platform::kOk);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(HostVfs().Close(f), platform::kOk);
}

// Two opens of one file in this process compete like two stations.
TEST_F(LinuxVfsTest, LocksOfTwoOpensConflictOnOverlapsOnly) {
  Opened a(dir.Path("data"));
  Opened b(dir.Path("data"));
  ASSERT_TRUE(a.Lock(100, 10));
  struct Case {
    uint32_t offset, length;
    bool granted;
  };
  for (const Case& c : {Case{99, 1, true}, Case{110, 5, true}, Case{109, 1, false},
                        Case{0, 0x7FFFFFFF, false}, Case{105, 0, true}}) {
    EXPECT_EQ(b.Lock(c.offset, c.length), c.granted)
        << c.offset << "+" << c.length;
    if (c.granted) {
      EXPECT_TRUE(b.Lock(c.offset, c.length, false));
    }
  }
  EXPECT_EQ(HostVfs().Lock(b.file, 100, 10, true), platform::kErrLockViolation);
  EXPECT_TRUE(a.Lock(100, 10)) << "a lock may be taken again by its holder";
  EXPECT_TRUE(a.Lock(100, 10, false));
  EXPECT_TRUE(b.Lock(100, 10));
  EXPECT_TRUE(b.Lock(100, 10, false));
}

// Locks belong to their open: closing it drops them, closing another open
// of the same file does not.
TEST_F(LinuxVfsTest, LocksLastAsLongAsTheirOpen) {
  Opened a(dir.Path("data"));
  ASSERT_TRUE(a.Lock(0, 0x7FFFFFFF));
  {
    Opened other(dir.Path("data"));
    other.Close();
  }
  Opened b(dir.Path("data"));
  EXPECT_FALSE(b.Lock(5, 1));
  a.Close();
  EXPECT_TRUE(b.Lock(5, 1));
}

// Against another process: its classic record lock refuses ours, and our
// lock refuses its.
TEST_F(LinuxVfsTest, LocksConflictWithAnotherProcess) {
  const std::string holder = RD_BUILD_DIR "/support/lock_holder";
  if (!std::filesystem::exists(holder)) GTEST_SKIP() << "no " << holder;
  const std::string data = dir.Path("data");
  for (const char* kind : {"classic", "ofd"}) {
    platform::testing::Process p;
    platform::testing::ProcessOptions options;
    options.input_pipe = true;
    ASSERT_TRUE(p.Start(holder, {data, "0", "2147483647", kind, "-1"}, options));
    std::string line;
    ASSERT_TRUE(p.ReadLine(&line, 10000));
    ASSERT_EQ(line, "locked") << kind;
    Opened f(data);
    EXPECT_EQ(HostVfs().Lock(f.file, 2147483646u, 1, true),
              platform::kErrLockViolation)
        << kind;
    EXPECT_TRUE(f.Lock(2147483647u, 1)) << kind;
    p.CloseInput();
    EXPECT_EQ(p.Wait(10000).exit_code, 0);
    EXPECT_TRUE(f.Lock(0, 0x7FFFFFFF)) << kind;
  }
  Opened f(data);
  ASSERT_TRUE(f.Lock(0, 0x7FFFFFFF));
  const auto result = platform::testing::RunProcess(
      holder, {data, "4096", "1024", "classic", "0"}, {}, 10000);
  EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
  EXPECT_EQ(result.out, "refused\n");
}

TEST_F(LinuxVfsTest, StatTellsTheKindOfEntry) {
  struct Case {
    std::string name;
    int code;
    EntryKind kind;
  };
  for (const Case& c : {
           Case{dir.Path("data"), platform::kOk, EntryKind::kFile},
           Case{dir.Path("folder"), platform::kOk, EntryKind::kDirectory},
           Case{dir.Path("folder") + "/", platform::kOk, EntryKind::kDirectory},
           Case{"/dev/null", platform::kOk, EntryKind::kOther},
           Case{dir.Path("missing"), platform::kErrFileNotFound, EntryKind::kNone},
           // A missing folder is not looked for: one request a look-up.
           Case{dir.Path("nowhere/x"), platform::kErrFileNotFound, EntryKind::kNone},
           Case{dir.Path("data") + "/x", platform::kErrPathNotFound, EntryKind::kNone},
           Case{"", platform::kErrFileNotFound, EntryKind::kNone},
       }) {
    EntryKind kind = EntryKind::kFile;
    EXPECT_EQ(HostVfs().Stat(c.name, &kind), c.code) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
  }
}

TEST_F(LinuxVfsTest, CurrentDirIsTheFullName) {
  std::string cwd;
  ASSERT_EQ(HostVfs().CurrentDir(&cwd), platform::kOk);
  EXPECT_EQ(cwd, std::filesystem::current_path().string());
}

// Asks host_probe one question in a process of its own; its answer line.
std::string Probe(const std::vector<std::string>& args,
                  const platform::testing::ProcessOptions& options = {}) {
  const auto result = platform::testing::RunProcess(kHostProbe, args, options, 60000);
  EXPECT_FALSE(result.timed_out) << args[0];
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  std::string line = result.out;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

// Refusals by permission need a user the files do not belong to: the checks
// run in a child as "nobody" (as this user when it is not root: the files
// then have no permissions at all).
TEST_F(LinuxVfsTest, PermissionsAreRefusedWith5) {
  namespace fs = std::filesystem;
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec);
  WriteFile(dir.Path("locked"), "x");
  fs::permissions(dir.Path("locked"), fs::perms::none);
  fs::create_directory(dir.Path("closed"));
  fs::create_directory(dir.Path("closed/inner"));
  fs::permissions(dir.Path("closed"), fs::perms::none);

  platform::testing::ProcessOptions options;
  if (platform::testing::IsRoot()) {
    options.uid = platform::testing::kNobodyUid;
    options.gid = platform::testing::kNobodyGid;
  }
  const std::string refused = std::to_string(platform::kErrAccessDenied);
  const std::vector<std::vector<std::string>> questions = {
      {"open", dir.Path("locked"), "read"},
      {"open", dir.Path("locked"), "write"},
      {"create", dir.Path("closed/new")},
      {"stat", dir.Path("closed/inner")},
  };
  for (const auto& question : questions)
    EXPECT_EQ(Probe(question, options), refused) << question[0] << " " << question[1];
  fs::permissions(dir.Path("closed"), fs::perms::owner_all);
}

// An open never waits: a FIFO nobody writes to opens at once, and reading
// it gives nothing. Asked in a child, so that an open that waits shows as a
// child that did not end in time, not as a test program that hangs.
TEST_F(LinuxVfsTest, AFifoWithoutWriterOpensAtOnce) {
  ASSERT_TRUE(platform::testing::MakeFifo(dir.Path("fifo")));
  const std::string answer = Probe({"read", dir.Path("fifo")});
  ASSERT_EQ(answer.substr(0, 2), std::to_string(platform::kOk) + " ") << answer;
  EXPECT_LE(std::stoi(answer.substr(2)), 0) << answer;
}

// Whether the name still leads to an open file: the same file, another
// renamed over it, nothing (deleted, or moved away); a second name of the
// same file still leads to it once the first is gone.
TEST_F(LinuxVfsTest, IdentifyTellsWhatTheNameLeadsToNow) {
  namespace fs = std::filesystem;
  using platform::AtName;
  struct Case {
    const char* what;
    void (*change)(const TempDir&);
    const char* name;
    AtName at;
  };
  for (const Case& c : {
           Case{"unchanged", [](const TempDir&) {}, "data", AtName::kThisFile},
           Case{"renamed over",
                [](const TempDir& d) {
                  WriteFile(d.Path("new"), "new");
                  fs::rename(d.Path("new"), d.Path("data"));
                },
                "data", AtName::kAnotherFile},
           Case{"deleted", [](const TempDir& d) { fs::remove(d.Path("data")); }, "data",
                AtName::kNothing},
           Case{"moved away",
                [](const TempDir& d) { fs::rename(d.Path("data"), d.Path("elsewhere")); },
                "data", AtName::kNothing},
           Case{"deleted, a second name kept",
                [](const TempDir& d) {
                  fs::create_hard_link(d.Path("data"), d.Path("second"));
                  fs::remove(d.Path("data"));
                },
                "second", AtName::kThisFile},
           Case{"deleted and made anew", [](const TempDir& d) {
                  fs::remove(d.Path("data"));
                  WriteFile(d.Path("data"), "anew");
                },
                "data", AtName::kAnotherFile},
       }) {
    SCOPED_TRACE(c.what);
    WriteFile(dir.Path("data"), "0123456789");
    fs::remove(dir.Path("second"));
    Opened f(dir.Path("data"));
    ASSERT_EQ(f.code, platform::kOk);
    c.change(dir);
    AtName at = AtName::kNothing;
    EXPECT_EQ(HostVfs().Identify(f.file, dir.Path(c.name), &at), platform::kOk);
    EXPECT_EQ(at, c.at);
  }
}

// A file under another process's lease refuses an open that does not wait
// while the holder is asked to let go: a sharing violation, worth trying
// again; once the holder has let go, the open succeeds.
TEST_F(LinuxVfsTest, AnOpenRefusedByALeaseIsASharingViolation) {
  const std::string holder = RD_BUILD_DIR "/support/lease_holder";
  const std::string data = dir.Path("data");
  platform::testing::Process p;
  platform::testing::ProcessOptions options;
  options.input_pipe = true;
  ASSERT_TRUE(p.Start(holder, {data, "write", "200"}, options));
  std::string line;
  ASSERT_TRUE(p.ReadLine(&line, 10000));
  if (line == "refused") GTEST_SKIP() << "no lease on this file system: " << p.Wait(10000).err;
  ASSERT_EQ(line, "leased");
  File* file = nullptr;
  EXPECT_EQ(HostVfs().Open(data, platform::kAccessReadWrite,
                           platform::kShareValueDenyNone, &file),
            platform::kErrSharingViolation);
  ASSERT_TRUE(p.ReadLine(&line, 10000));
  EXPECT_EQ(line, "asked");
  ASSERT_TRUE(p.ReadLine(&line, 10000));
  EXPECT_EQ(line, "released");
  Opened after(data);
  EXPECT_EQ(after.code, platform::kOk);
  EXPECT_EQ(p.Wait(10000).exit_code, 0);
}

}  // namespace

namespace {

// The lanes of jobs beside the caller run side by side: a job of the first
// waits for one handed over to the second after it. A job handed over by
// a job of the first lane is awaited too, and no job's thread takes a
// signal meant for the process.
TEST(LinuxVfsBesideTest, LanesRunSideBySideAndAreAwaitedInTurn) {
  std::atomic<bool> second_ran{false}, waited_for_it{false}, handed_over_ran{false};
  std::atomic<bool> signals_blocked{true};
  const auto blocked_here = [&] {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGALRM})
      if (!sigismember(&mask, sig)) signals_blocked = false;
  };
  HostVfs().Beside(0, [&] {
    blocked_here();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!second_ran && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    waited_for_it = second_ran.load();
    HostVfs().Beside(1, [&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      handed_over_ran = true;
    });
  });
  HostVfs().Beside(1, [&] {
    blocked_here();
    second_ran = true;
  });
  HostVfs().AwaitBeside();
  EXPECT_TRUE(waited_for_it);
  EXPECT_TRUE(handed_over_ran);
  EXPECT_TRUE(signals_blocked);
}

}  // namespace
