#include "settings/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "platform/host.h"
#include "platform/platform.h"
#include "platform/testing/temp_dir.h"

namespace {

struct PathCase {
  std::string argv0;
  std::string program_path;
  std::string program_dir;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.argv0; }

class ProgramPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ProgramPathTest, DropsExtensionAndFindsDirectory) {
  const PathCase& c = GetParam();
  const ShortStr path = ProgramPathOf(c.argv0);
  EXPECT_EQ(path.Str(), c.program_path);
  EXPECT_EQ(ProgramDirOf(path.View()).Str(), c.program_dir);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ProgramPathTest,
    ::testing::Values(
        PathCase{"/opt/tools/recdrop.exe", "/opt/tools/recdrop", "/opt/tools/"},
        PathCase{"/opt/tools/recdrop", "/opt/tools/recdrop", "/opt/tools/"},
        // Without an extension, the scan goes on into the directory names.
        PathCase{"/opt/a.b/recdrop", "/opt/a", "/opt/"},
        PathCase{"/opt/recdrop.tar.gz", "/opt/recdrop.tar", "/opt/"},
        PathCase{"/recdrop", "/recdrop", "/"},
        PathCase{"recdrop.exe", "recdrop", ""}, PathCase{"", "", ""},
        // Cut to 80 characters before the scan: a dot beyond them is gone.
        PathCase{"/" + std::string(78, 'd') + "/recdrop.exe",
                 "/" + std::string(78, 'd') + "/",
                 "/" + std::string(78, 'd') + "/"},
        PathCase{"/" + std::string(90, 'd'), "/" + std::string(79, 'd'), "/"}));

TEST(StartDirTest, KeepsRootsAndDropsTrailingSeparator) {
  const struct {
    std::string current;
    std::string start_dir;
  } cases[] = {
      {"/", "/"},
      {"/home/anna", "/home/anna"},
      {"/home/anna/", "/home/anna"},
      {"/ab/", "/ab"},
      // Three characters are a root such as C:\ and keep their separator.
      {"/a/", "/a/"},
      {"", ""},
      {"/" + std::string(100, 'x'), "/" + std::string(79, 'x')},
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

  InitPaths("/opt/ql417.d/recdrop.exe");

  std::filesystem::current_path(before);
  platform::SetVfs(prev);
  EXPECT_EQ(ProgramPath.Str(), "/opt/ql417.d/recdrop");
  EXPECT_EQ(ProgramDir.Str(), "/opt/ql417.d/");
  EXPECT_EQ(std::filesystem::path(StartDir.Str()),
            std::filesystem::canonical(dir.path()));
}

}  // namespace
