// The Windows backends on real files under wine: share values, transfers at
// an offset, lengths and the cut, locks between two opens, the directory
// search, the error codes Windows gives, names outside the code page; the
// environment, the clock, the command line and the file-name facts.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/platform.h"
#include "platform/win32/win32_text.h"
#include "recfile/journal.h"
#include "recfile/recfile.h"
#include "recfile/removal_log.h"
#include "recfile/undo.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::EntryKind;
using platform::File;
using platform::HostVfs;
using platform::testing::PathOf;

void Put(const std::string& utf8_path, const std::string& bytes) {
  std::ofstream(PathOf(utf8_path), std::ios::binary | std::ios::trunc) << bytes;
}

std::string Get(const std::string& utf8_path) {
  std::ifstream in(PathOf(utf8_path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An open of the backend, closed with the object.
struct Opened {
  Opened(const std::string& path, int access, int share) {
    code = HostVfs().Open(path, access, share, &file);
  }
  ~Opened() {
    if (file != nullptr) HostVfs().Close(file);
  }
  File* file = nullptr;
  int code = -1;
};

// What a second open may do while a first one holds the file with a share
// value: 0 and 1 let it do nothing, 2 read, 3 write, 4 both.
TEST(Win32FilesTest, ShareValuesDecideWhatASecondOpenMay) {
  platform::testing::TempDir dir;
  const std::string path = dir.Path("data.dat");
  Put(path, "abcd");
  const struct {
    int share;
    bool read, write;
  } cases[] = {
      {platform::kShareValueCompat, false, false},
      {platform::kShareValueExclusive, false, false},
      {platform::kShareValueDenyWrite, true, false},
      {platform::kShareValueDenyRead, false, true},
      {platform::kShareValueDenyNone, true, true},
  };
  for (const auto& c : cases) {
    Opened first(path, platform::kAccessRead, c.share);
    ASSERT_EQ(first.code, platform::kOk) << c.share;
    // The second open lets everything, so only the first one's share
    // value can refuse it.
    Opened reader(path, platform::kAccessRead, platform::kShareValueDenyNone);
    Opened writer(path, platform::kAccessWrite, platform::kShareValueDenyNone);
    EXPECT_EQ(reader.code, c.read ? platform::kOk : platform::kErrSharingViolation)
        << c.share;
    EXPECT_EQ(writer.code, c.write ? platform::kOk : platform::kErrSharingViolation)
        << c.share;
  }
}

TEST(Win32FilesTest, OpenErrorsAreWindowsOwnCodes) {
  platform::testing::TempDir dir;
  Put(dir.Path("data.dat"), "x");
  std::filesystem::create_directory(PathOf(dir.Path("folder")));
  const struct {
    std::string name;
    int access;
    int code;
  } cases[] = {
      {dir.Path("missing.dat"), platform::kAccessRead, platform::kErrFileNotFound},
      {dir.Path("nowhere\\data.dat"), platform::kAccessRead, platform::kErrPathNotFound},
      {dir.Path("folder"), platform::kAccessReadWrite, platform::kErrAccessDenied},
      {dir.Path("data.dat"), 3, platform::kErrAccessDenied},
      {"", platform::kAccessRead, platform::kErrFileNotFound},
      {std::string("data\0.dat", 9), platform::kAccessRead, platform::kErrFileNotFound},
  };
  for (const auto& c : cases) {
    Opened f(c.name, c.access, platform::kShareValueDenyNone);
    EXPECT_EQ(f.code, c.code) << c.name;
    EXPECT_EQ(f.file, nullptr) << c.name;
  }
  // A new file only where there is none: the one there stays as it is.
  File* f = nullptr;
  EXPECT_EQ(HostVfs().CreateNew(dir.Path("data.dat"), &f), platform::kErrFileExists);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(Get(dir.Path("data.dat")), "x");
}

TEST(Win32FilesTest, TransfersAtAnOffsetLengthCutAndFlush) {
  platform::testing::TempDir dir;
  const std::string path = dir.Path("data.dat");
  Put(path, "0123456789");
  Opened f(path, platform::kAccessReadWrite, platform::kShareValueDenyNone);
  ASSERT_EQ(f.code, platform::kOk);
  char buf[8] = {};
  int32_t done = -1;
  ASSERT_EQ(HostVfs().Read(f.file, 6, buf, 8, &done), platform::kOk);
  EXPECT_EQ(std::string(buf, done), "6789");  // short at the end
  ASSERT_EQ(HostVfs().Read(f.file, 10, buf, 8, &done), platform::kOk);
  EXPECT_EQ(done, 0);  // at the end: nothing, and no fault
  ASSERT_EQ(HostVfs().Read(f.file, 100, buf, 8, &done), platform::kOk);
  EXPECT_EQ(done, 0);
  ASSERT_EQ(HostVfs().Write(f.file, 2, "ab", 2, &done), platform::kOk);
  EXPECT_EQ(done, 2);
  int64_t len = 0;
  ASSERT_EQ(HostVfs().Truncate(f.file, 5), platform::kOk);
  ASSERT_EQ(HostVfs().Length(f.file, &len), platform::kOk);
  EXPECT_EQ(len, 5);
  // The cut leaves no mark on where the next transfer goes.
  ASSERT_EQ(HostVfs().Write(f.file, 7, "z", 1, &done), platform::kOk);
  ASSERT_EQ(HostVfs().Sync(f.file), platform::kOk);
  ASSERT_EQ(HostVfs().Length(f.file, &len), platform::kOk);
  EXPECT_EQ(len, 8);
  EXPECT_EQ(Get(path), std::string("01ab4\0\0z", 8));
}

TEST(Win32FilesTest, AWriteToAFileOpenForReadingFailsWithItsCode) {
  platform::testing::TempDir dir;
  const std::string path = dir.Path("data.dat");
  Put(path, "abcd");
  Opened f(path, platform::kAccessRead, platform::kShareValueDenyNone);
  ASSERT_EQ(f.code, platform::kOk);
  int32_t done = -1;
  EXPECT_EQ(HostVfs().Write(f.file, 0, "x", 1, &done),
            platform::kErrAccessDenied);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(f.file->host_error, platform::kErrAccessDenied);
}

// Locks of two opens of one file: exclusive, refused at once while they
// overlap; an unlock must name a locked range exactly.
TEST(Win32FilesTest, LocksBetweenTwoOpens) {
  platform::testing::TempDir dir;
  const std::string path = dir.Path("data.dat");
  Put(path, std::string(4096, 'r'));
  Opened a(path, platform::kAccessReadWrite, platform::kShareValueDenyNone);
  Opened b(path, platform::kAccessReadWrite, platform::kShareValueDenyNone);
  ASSERT_EQ(a.code, platform::kOk);
  ASSERT_EQ(b.code, platform::kOk);
  auto lock = [](Opened& f, uint32_t offset, uint32_t length, bool on) {
    return HostVfs().Lock(f.file, offset, length, on);
  };
  ASSERT_EQ(lock(a, 1024, 1024, true), platform::kOk);
  EXPECT_EQ(lock(b, 2047, 1, true), platform::kErrLockViolation);
  EXPECT_EQ(lock(b, 0, 2147483647u, true), platform::kErrLockViolation);
  EXPECT_EQ(lock(b, 2048, 1024, true), platform::kOk);  // just after
  EXPECT_EQ(lock(b, 0, 1024, true), platform::kOk);     // just before
  EXPECT_EQ(lock(a, 0, 0, true), platform::kOk) << "a length of 0 locks nothing";
  // Part of a locked range, or a range never locked, is no unlock.
  EXPECT_NE(lock(a, 1024, 512, false), platform::kOk);
  EXPECT_NE(lock(a, 3072, 1024, false), platform::kOk);
  EXPECT_EQ(lock(a, 1024, 1024, false), platform::kOk);
  EXPECT_EQ(lock(b, 1024, 1024, true), platform::kOk);
}

TEST(Win32FilesTest, DirectorySearchByName) {
  platform::testing::TempDir dir;
  Put(dir.Path("data.dat"), "x");
  std::filesystem::create_directory(PathOf(dir.Path("folder")));
  const struct {
    std::string name;
    int code;
    EntryKind kind;
  } cases[] = {
      {dir.Path("data.dat"), platform::kOk, EntryKind::kFile},
      {dir.Path("DATA.DAT"), platform::kOk, EntryKind::kFile},
      {dir.Path("folder"), platform::kOk, EntryKind::kDirectory},
      {dir.Path("folder") + "\\", platform::kOk, EntryKind::kDirectory},
      {dir.Path("folder") + "/", platform::kOk, EntryKind::kDirectory},
      {"C:\\", platform::kOk, EntryKind::kDirectory},
      {dir.Path("missing"), platform::kErrFileNotFound, EntryKind::kNone},
      {dir.Path("nowhere\\missing"), platform::kErrPathNotFound, EntryKind::kNone},
      // A wildcard would find other entries than the one named.
      {dir.Path("d*"), platform::kErrFileNotFound, EntryKind::kNone},
      {dir.Path("data.da?"), platform::kErrFileNotFound, EntryKind::kNone},
  };
  for (const auto& c : cases) {
    EntryKind kind = EntryKind::kOther;
    EXPECT_EQ(HostVfs().Stat(c.name, &kind), c.code) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
  }
}

// A name goes to Windows as typed: Polish letters and characters that code
// page 852 lacks name the file they are the name of.
TEST(Win32FilesTest, NamesOutsideTheCodePageOpenTheirFiles) {
  platform::testing::TempDir dir;
  for (const std::string name :
       {"\xC5\xBC\xC3\xB3\xC5\x82w.dat" /* żółw */,
        "z\xC5\x82\xE2\x82\xACty.dat" /* zł€ty */,
        "\xE6\x97\xA5.dat" /* 日 */}) {
    const std::string path = dir.Path(name);
    File* f = nullptr;
    ASSERT_EQ(HostVfs().Create(path, &f), platform::kOk) << name;
    int32_t done = 0;
    ASSERT_EQ(HostVfs().Write(f, 0, "ok", 2, &done), platform::kOk);
    ASSERT_EQ(HostVfs().Close(f), platform::kOk);
    EXPECT_EQ(Get(path), "ok") << name;
    EntryKind kind = EntryKind::kNone;
    EXPECT_EQ(HostVfs().Stat(path, &kind), platform::kOk) << name;
    Opened again(path, platform::kAccessRead, platform::kShareValueDenyNone);
    EXPECT_EQ(again.code, platform::kOk) << name;
  }
  EXPECT_EQ(platform::HostToCp852("z\xC5\x82\xE2\x82\xACty.dat"), "z\x88?ty.dat");
}

TEST(Win32FilesTest, CurrentDirectoryIsTheProcessOne) {
  platform::testing::TempDir dir;
  const std::string name = dir.Path("ksi\xC4\x99gi");  // księgi
  std::filesystem::create_directory(PathOf(name));
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(PathOf(name));
  std::string cwd;
  const int code = HostVfs().CurrentDir(&cwd);
  std::filesystem::current_path(before);
  ASSERT_EQ(code, platform::kOk);
  EXPECT_EQ(cwd, name);
}

TEST(Win32SystemTest, EnvironmentIgnoresTheCaseOfNames) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"RdTestVar", L"warto\u015B\u0107"));
  std::string value;
  platform::Environment& env = platform::HostEnvironment();
  for (const char* name : {"RdTestVar", "RDTESTVAR", "rdtestvar"}) {
    ASSERT_TRUE(env.Get(name, &value)) << name;
    EXPECT_EQ(value, "warto\xC5\x9B\xC4\x87") << name;  // wartość, UTF-8
  }
  EXPECT_FALSE(env.Get("RdTestVa", &value));
  EXPECT_FALSE(env.Get("=C:", &value)) << "the drives' own entries are no names";
  SetEnvironmentVariableW(L"RdTestVar", nullptr);
  EXPECT_FALSE(env.Get("RdTestVar", &value));
}

TEST(Win32SystemTest, ClockPausesAndTones) {
  platform::Clock& clock = platform::HostClock();
  int64_t start = clock.NowMs();
  clock.Sleep(30);
  EXPECT_GE(clock.NowMs() - start, 25);
  start = clock.NowMs();
  clock.Tone(440, 40);  // a tone takes its length, speaker or not
  EXPECT_GE(clock.NowMs() - start, 35);
  const platform::LocalTime t = clock.Local();
  EXPECT_GE(t.year, 2000);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12);
  EXPECT_TRUE(t.weekday >= 0 && t.weekday <= 6);
}

TEST(Win32SystemTest, CommandLineAndProgramNameComeFromWindows) {
  const std::vector<std::string> args = platform::CommandLine(0, nullptr);
  ASSERT_FALSE(args.empty());
  EXPECT_NE(args[0].find("platform_win32_tests"), std::string::npos) << args[0];
  const std::string self = platform::ProgramFileName("ignored");
  EXPECT_TRUE(self.ends_with("\\platform_win32_tests.exe")) << self;
  EXPECT_EQ(self.substr(1, 2), ":\\") << self;
}

// The program splits its command line itself, so as not to load shell32
// at every start: into the same arguments as the system's own function,
// on the lines people type and on random lines of blanks, quotes,
// backslashes and letters.
std::vector<std::wstring> SystemSplit(const std::wstring& line) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::wstring> args;
  if (wide == nullptr) return args;
  for (int i = 0; i < count; ++i) args.emplace_back(wide[i]);
  LocalFree(wide);
  return args;
}

TEST(Win32SystemTest, CommandLineSplitAsTheSystemSplitsIt) {
  const std::vector<std::wstring> typed = {
      L"recdrop.exe 2019W417.3 3 7 9",
      L"\"C:\\Program Files\\recdrop\\recdrop.exe\" 2019W417.3 -Z $C 20",
      L"recdrop  \t 2019W417.3\t-T   13  ",
      L"recdrop \"C:\\Dane Ksi\u0119gi\\2019W417.3\" 1",
      L"recdrop \"ends in a folder\\\\\" 1",
      L"recdrop a\\\\\\\"b \"c\"\"d\" \"\"\"e\"\"\" f\\g \"\"",
      L"\"quoted\"name rest",
      L"recdrop \"open to the end",
      L"\"\"",
      L"x",
  };
  for (const std::wstring& line : typed) {
    EXPECT_EQ(platform::SplitCommandLine(line), SystemSplit(line))
        << platform::Utf8FromWide(line);
  }
  std::mt19937 random(28);
  const std::wstring alphabet = L"  \t\"\"\\\\ab";
  for (int n = 0; n < 3000; ++n) {
    std::wstring line = L"p";
    const size_t length = 1 + random() % 16;
    for (size_t i = 0; i < length; ++i) line += alphabet[random() % alphabet.size()];
    if (n % 3 == 0) line[0] = L'"';
    ASSERT_EQ(platform::SplitCommandLine(line), SystemSplit(line))
        << platform::Utf8FromWide(line);
  }
}

TEST(Win32SystemTest, FileNameFacts) {
  EXPECT_EQ(platform::PathSeparator(), '\\');
  EXPECT_TRUE(platform::IsPathSeparator('\\'));
  EXPECT_TRUE(platform::IsPathSeparator('/'));
  EXPECT_FALSE(platform::IsPathSeparator(':'));
  EXPECT_EQ(platform::LongestRootLength(), 3);
}

}  // namespace

namespace {

// A helper program of the test kit, beside this test's folder.
std::wstring SupportProgram(const wchar_t* name) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir(self);
  dir.resize(dir.find_last_of(L"\\/"));           // tests
  dir.resize(dir.find_last_of(L"\\/") + 1);       // the build
  return dir + L"support\\" + name;
}

// A second process running a helper, its standard input a pipe that holds
// it until it is closed, its standard output read line by line.
class Helper {
 public:
  bool Start(const std::wstring& command) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE child_in = nullptr, child_out = nullptr;
    if (!CreatePipe(&child_in, &to_child_, &inherit, 0) ||
        !CreatePipe(&from_child_, &child_out, &inherit, 0))
      return false;
    SetHandleInformation(to_child_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(from_child_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = child_in;
    si.hStdOutput = child_out;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring line = command;
    const BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                   0, nullptr, nullptr, &si, &pi_);
    CloseHandle(child_in);
    CloseHandle(child_out);
    return ok != 0;
  }
  // The next line of its output, without the line end.
  std::string Line() {
    std::string line;
    char c;
    DWORD got = 0;
    while (ReadFile(from_child_, &c, 1, &got, nullptr) && got == 1 && c != '\n')
      if (c != '\r') line += c;
    return line;
  }
  void CloseInput() {
    CloseHandle(to_child_);
    to_child_ = nullptr;
  }
  ~Helper() {
    if (to_child_ != nullptr) CloseHandle(to_child_);
    if (from_child_ != nullptr) CloseHandle(from_child_);
    if (pi_.hProcess != nullptr) {
      WaitForSingleObject(pi_.hProcess, 10000);
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
    }
  }

 private:
  HANDLE to_child_ = nullptr, from_child_ = nullptr;
  PROCESS_INFORMATION pi_{};
};

}  // namespace

// While another process maps the file, Windows refuses to cut it; the
// backend says so with a code of its own, which the engine can tell from
// a lasting failure and try again. Once the mapping has gone, the cut is
// made.
TEST(Win32FilesTest, ACutRefusedWhileAnotherProcessMapsTheFile) {
  platform::testing::TempDir dir;
  const std::string path = dir.Path("data.dat");
  Put(path, std::string(4096, 'r'));
  Opened f(path, platform::kAccessReadWrite, platform::kShareValueDenyNone);
  ASSERT_EQ(f.code, platform::kOk);
  std::wstring wide_path(path.begin(), path.end());
  Helper holder;
  ASSERT_TRUE(holder.Start(L"\"" + SupportProgram(L"map_holder.exe") +
                           L"\" \"" + wide_path + L"\""));
  ASSERT_EQ(holder.Line(), "mapped");
  EXPECT_EQ(HostVfs().Truncate(f.file, 1024), platform::kErrUserMappedFile);
  EXPECT_EQ(f.file->host_error, platform::kErrUserMappedFile);
  holder.CloseInput();
  ASSERT_EQ(holder.Line(), "released");
  EXPECT_EQ(HostVfs().Truncate(f.file, 1024), platform::kOk);
  int64_t len = 0;
  ASSERT_EQ(HostVfs().Length(f.file, &len), platform::kOk);
  EXPECT_EQ(len, 1024);
}

// A data file behind a folder name past MAX_PATH: created, opened, cut and
// found by its name as given, relative names too.
TEST(Win32FilesTest, NamesPastMaxPath) {
  platform::testing::TempDir dir;
  std::string folder = dir.path();
  while (folder.size() < 300) {
    folder += "\\" + std::string(40, 'f');
    const std::wstring wide = L"\\\\?\\" + PathOf(folder).wstring();
    ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr)) << GetLastError();
  }
  const std::string path = folder + "\\2019W417.3";
  ASSERT_GT(path.size(), static_cast<size_t>(MAX_PATH));
  File* f = nullptr;
  ASSERT_EQ(HostVfs().Create(path, &f), platform::kOk);
  int32_t done = 0;
  ASSERT_EQ(HostVfs().Write(f, 0, std::string(2048, 'r').data(), 2048, &done),
            platform::kOk);
  ASSERT_EQ(HostVfs().Close(f), platform::kOk);
  Opened opened(path, platform::kAccessReadWrite, platform::kShareValueDenyNone);
  ASSERT_EQ(opened.code, platform::kOk);
  ASSERT_EQ(HostVfs().Truncate(opened.file, 1024), platform::kOk);
  int64_t len = 0;
  ASSERT_EQ(HostVfs().Length(opened.file, &len), platform::kOk);
  EXPECT_EQ(len, 1024);
  EntryKind kind = EntryKind::kNone;
  EXPECT_EQ(HostVfs().Stat(path, &kind), platform::kOk);
  EXPECT_EQ(kind, EntryKind::kFile);
  EXPECT_EQ(HostVfs().Stat(folder + "\\", &kind), platform::kOk);
  EXPECT_EQ(kind, EntryKind::kDirectory);
  // Forward slashes and a step up, as a user may type them.
  const std::string slashed = folder + "/../" + std::string(40, 'f') + "/2019W417.3";
  Opened again(slashed, platform::kAccessRead, platform::kShareValueDenyNone);
  EXPECT_EQ(again.code, platform::kOk);
  // The tree goes with the long form too.
  std::error_code ignored;
  std::filesystem::remove_all(L"\\\\?\\" + PathOf(dir.path()).wstring() + L"\\" +
                                  std::wstring(40, L'f'),
                              ignored);
}

// The journal and the removal log of a data file whose full name is past
// MAX_PATH: a pass makes the journal and removes it, and one found empty
// (made, nothing written yet) is removed by the run that finds it; the log
// is made there, read back, and the removal undone from it: each by its
// long name.
TEST(Win32FilesTest, AJournalPastMaxPathIsMadeAndRemoved) {
  platform::testing::TempDir dir;
  std::string folder = dir.path();
  while (folder.size() < 260) {
    folder += "\\" + std::string(40, 'j');
    const std::wstring wide = L"\\\\?\\" + PathOf(folder).wstring();
    ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr)) << GetLastError();
  }
  const std::string path = folder + "\\2019W417.3";
  File* f = nullptr;
  ASSERT_EQ(HostVfs().Create(path, &f), platform::kOk);
  std::string records;
  for (int id = 0; id < 10; ++id) records += std::string(1024, static_cast<char>('a' + id));
  int32_t done = 0;
  ASSERT_EQ(HostVfs().Write(f, 0, records.data(), static_cast<int32_t>(records.size()), &done),
            platform::kOk);
  ASSERT_EQ(HostVfs().Close(f), platform::kOk);
  platform::Vfs* before = platform::SetVfs(&HostVfs());
  platform::Environment* env_before = platform::SetEnvironment(&platform::HostEnvironment());
  platform::Clock* clock_before = platform::SetClock(&platform::HostClock());
  {
    RecordFile file;
    file.Init(path, 1024);
    ASSERT_TRUE(file.Open());
    ASSERT_GE(file.JournalName().size(), 248u);
    ASSERT_GE(file.LogName().size(), 248u);
    RemovalOutcome outcome;
    EXPECT_TRUE(file.RemoveRecords({{1, 1}}, &outcome));
    EntryKind kind = EntryKind::kNone;
    EXPECT_NE(HostVfs().Stat(file.JournalName(), &kind), platform::kOk) << "the journal stayed";
    // One left made and empty.
    File* journal = nullptr;
    ASSERT_EQ(HostVfs().CreateNew(file.JournalName(), &journal), platform::kOk);
    ASSERT_EQ(HostVfs().Close(journal), platform::kOk);
    const InterruptedPass found = FinishInterruptedPass(file);
    EXPECT_EQ(found.kind, InterruptedPass::kAsBefore);
    EXPECT_NE(HostVfs().Stat(file.JournalName(), &kind), platform::kOk) << "the journal stayed";
    std::vector<LogEntry> entries;
    bool damaged = false;
    ASSERT_EQ(ReadLog(file.LogName(), &entries, &damaged), platform::kOk);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].done);
    EXPECT_FALSE(entries[0].who.station.empty());
    // Undone, and done again: the file as the removal left it.
    EXPECT_EQ(UndoLastRemoval(file, "recdrop --undo").kind, UndoResult::kDone);
    int64_t whole = 0;
    ASSERT_EQ(HostVfs().Length(file.file, &whole), platform::kOk);
    EXPECT_EQ(whole, 10 * 1024);
    EXPECT_TRUE(file.RemoveRecords({{1, 1}}, &outcome));
    EXPECT_TRUE(file.Finish());
  }
  platform::SetClock(clock_before);
  platform::SetEnvironment(env_before);
  platform::SetVfs(before);
  int64_t len = 0;
  Opened opened(path, platform::kAccessRead, platform::kShareValueDenyNone);
  ASSERT_EQ(opened.code, platform::kOk);
  ASSERT_EQ(HostVfs().Length(opened.file, &len), platform::kOk);
  EXPECT_EQ(len, 9 * 1024);
  std::error_code ignored;
  std::filesystem::remove_all(L"\\\\?\\" + PathOf(dir.path()).wstring() + L"\\" +
                                  std::wstring(40, L'j'),
                              ignored);
}
