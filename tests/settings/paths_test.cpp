#include "settings/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/platform.h"
#include "tests/support/temp_dir.h"

namespace {

struct PathCase {
  std::string argv0;
  std::string program_path;
  std::string program_dir;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.argv0; }

// "/" and then s, n times: a directory under the root.
std::string TopDir(std::string_view s, int n) {
  std::string out = "/";
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// /home/użytkownik/księgowość/zażółć gęślą jaźń/źródła/narzędzia_qz
const std::string kPolishDir =
    "/home/u\xC5\xBCytkownik/ksi\xC4\x99gowo\xC5\x9B\xC4\x87/za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84/\xC5\xBAr\xC3\xB3" "d\xC5\x82" "a/narz\xC4\x99" "dzia_qz";

class ProgramPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ProgramPathTest, DropsExtensionAndFindsDirectory) {
  const PathCase& c = GetParam();
  const std::string path = ProgramPathOf(c.argv0);
  EXPECT_EQ(path, c.program_path);
  EXPECT_EQ(ProgramDirOf(path), c.program_dir);
}

// The extension is that of the program's own name: a dot in a folder's
// name stays, and so does every character of the name, however long.
INSTANTIATE_TEST_SUITE_P(
    Names, ProgramPathTest,
    ::testing::Values(
        PathCase{"/opt/tools/recdrop.exe", "/opt/tools/recdrop", "/opt/tools/"},
        PathCase{"/opt/tools/recdrop", "/opt/tools/recdrop", "/opt/tools/"},
        PathCase{"/opt/a.b/recdrop", "/opt/a.b/recdrop", "/opt/a.b/"},
        PathCase{"/opt/recdrop-1.0/bin/recdrop", "/opt/recdrop-1.0/bin/recdrop",
                 "/opt/recdrop-1.0/bin/"},
        PathCase{"/home/anna/.local/bin/recdrop",
                 "/home/anna/.local/bin/recdrop", "/home/anna/.local/bin/"},
        PathCase{"/opt/a.b/recdrop.exe", "/opt/a.b/recdrop", "/opt/a.b/"},
        PathCase{"/opt/recdrop.tar.gz", "/opt/recdrop.tar", "/opt/"},
        // A name that is all extension leaves its directory.
        PathCase{"/opt/a.b/.recdrop", "/opt/a.b/", "/opt/a.b/"},
        PathCase{"/recdrop", "/recdrop", "/"},
        PathCase{"recdrop.exe", "recdrop", ""}, PathCase{"a.b", "a", ""},
        PathCase{"", "", ""},
        // Beyond 80 characters and 255 bytes, Polish letters, characters
        // the code page lacks and bytes that are no UTF-8: all kept.
        PathCase{TopDir("d", 300) + "/x.y/recdrop.exe",
                 TopDir("d", 300) + "/x.y/recdrop", TopDir("d", 300) + "/x.y/"},
        PathCase{kPolishDir + "/recdrop.exe", kPolishDir + "/recdrop",
                 kPolishDir + "/"},
        PathCase{TopDir("\xC4\x85", 100) + "/recdrop",
                 TopDir("\xC4\x85", 100) + "/recdrop",
                 TopDir("\xC4\x85", 100) + "/"},
        PathCase{TopDir("\xF0\x9F\x98\x80", 80) + ".d/recdrop",
                 TopDir("\xF0\x9F\x98\x80", 80) + ".d/recdrop",
                 TopDir("\xF0\x9F\x98\x80", 80) + ".d/"},
        PathCase{TopDir("\xFF", 90) + "/recdrop", TopDir("\xFF", 90) + "/recdrop",
                 TopDir("\xFF", 90) + "/"}
#ifdef _WIN32
        ,
        // Either separator; the zip's folder "recdrop-1.0.0-win64" as
        // Explorer's "Extract All" puts it in Downloads.
        PathCase{"C:\\TOOLS\\PROG.EXE", "C:\\TOOLS\\PROG", "C:\\TOOLS\\"},
        PathCase{"C:\\A.B\\PROG", "C:\\A.B\\PROG", "C:\\A.B\\"},
        PathCase{"C:/A.B/PROG.EXE", "C:/A.B/PROG", "C:/A.B/"},
        PathCase{"C:\\A.B/C.D\\PROG", "C:\\A.B/C.D\\PROG", "C:\\A.B/C.D\\"},
        PathCase{"C:\\Users\\anna\\Downloads\\recdrop-1.0.0-win64\\"
                 "recdrop-1.0.0-win64\\recdrop.exe",
                 "C:\\Users\\anna\\Downloads\\recdrop-1.0.0-win64\\"
                 "recdrop-1.0.0-win64\\recdrop",
                 "C:\\Users\\anna\\Downloads\\recdrop-1.0.0-win64\\"
                 "recdrop-1.0.0-win64\\"}
#endif
        ));

TEST(StartDirTest, KeepsRootsAndDropsTrailingSeparator) {
  const struct {
    std::string current;
    std::string start_dir;
  } cases[] = {
      {"/", "/"},
      {"/home/anna", "/home/anna"},
      {"/home/anna/", "/home/anna"},
      {"/ab/", "/ab"},
#ifdef _WIN32
      // Three characters are a root such as C:\ and keep their separator.
      {"/a/", "/a/"},
      {"C:\\", "C:\\"},
      {"C:\\ab\\", "C:\\ab"},
      {"C:\\a\\", "C:\\a"},
#else
      {"/a/", "/a"},
#endif
      {"", ""},
      {TopDir("x", 100), TopDir("x", 79)},
      {TopDir("\xC5\x9B", 100), TopDir("\xC5\x9B", 79)},
      {TopDir("\xC5\x9B", 90) + "/", TopDir("\xC5\x9B", 79)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StartDirOf(c.current).Str(), c.start_dir) << c.current;
  }
}

TEST(CodePageTest, FollowsTheStoredAOgonek) {
  EXPECT_EQ(CodePageOf('a'), kCodePagePlain);
  EXPECT_EQ(CodePageOf('\x86'), kCodePageMazovia);
  EXPECT_EQ(CodePageOf('\xA5'), kCodePage852);
  EXPECT_EQ(CodePageOf('x'), kCodePagePlain);
  EXPECT_EQ(CodePageOf('\0'), kCodePagePlain);

  InitCodePage();
  EXPECT_EQ(LiteralCodePage, kCodePage852);
  EXPECT_EQ(CurrentCodePage, kCodePage852);
}

TEST(InitPathsTest, TakesProgramNameAndCurrentDirectoryFromHost) {
  platform::testing::TempDir dir;
  const std::filesystem::path before = std::filesystem::current_path();
  platform::Vfs* prev = platform::SetVfs(&platform::HostVfs());
  std::filesystem::current_path(dir.path());

  // Argument 0 does not count while the host can name the program.
  InitPaths("/opt/ql417.d/recdrop.exe");

  std::filesystem::current_path(before);
  platform::SetVfs(prev);
  // This test program, wherever the build put it.
  EXPECT_TRUE(ProgramPath.ends_with("settings_tests")) << ProgramPath;
#ifndef _WIN32
  const std::filesystem::path self =
      std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(ProgramPath, ProgramPathOf(self.string()));
#endif
  EXPECT_EQ(ProgramDir, ProgramDirOf(ProgramPath));
  EXPECT_EQ(std::filesystem::path(StartDir.Str()),
            std::filesystem::canonical(dir.path()));
}

}  // namespace
