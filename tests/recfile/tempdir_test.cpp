// The engine's start-up step: the temporary directory from the environment
// (real folders, fake environment) and the network settings.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/recfile/engine_fixture.h"

namespace recfile_test {
namespace {

// Checks how start-up picks the temporary directory and sets the sharing modes. The fixture lays
// out two real folders and a plain file; tests set variables in the fake host environment, run the
// start-up step or a single lookup, and compare the result or the globals left behind.
class TempDirTest : public EngineTest {
 protected:
  TempDirTest() {
    std::filesystem::create_directory(Path("a"));
    std::filesystem::create_directory(Path("b"));
    WriteRecords(Path("file"), 1);
  }

  // The cut comes after the conversion, so the 116 counts code page 852 bytes, not those of the
  // host's encoding.
  static std::string CurrentDir() {
    return platform::HostToCp852(std::filesystem::current_path().string())
        .substr(0, 116);
  }
};

TEST_F(TempDirTest, TheFirstVariableNamingAFolderWins) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> env;
    std::string expected;  // empty: the current directory
    int searches;
  };
  const std::string a = Path("a"), b = Path("b");
  for (const Case& c : {
           // A set variable costs one search even if it names a file or nothing, while an empty
           // value costs none: an empty qzTEMP before a good tmp gives 1.
           Case{{{"qzTEMP", a}, {"MAVLEX", b}, {"TEMP", b}}, a, 1},
           Case{{{"QZTEMP", a}}, a, 1},
           Case{{{"qzTEMP", Path("file")}, {"TEMP", b}}, b, 2},
           Case{{{"qzTEMP", Path("none")}, {"TEMP", b}}, b, 2},
           Case{{{"qzTEMP", Path("none/deeper")}, {"MAVLEX", b}}, b, 2},
           Case{{{"qzTEMP", ""}, {"tmp", b}}, b, 1},
           Case{{{"TMP", a}, {"TEMP", b}}, b, 1},
           Case{{{"MAVLEX", a + "/"}}, a + "/", 1},
           Case{{{"qzTEMP", Path("file")}}, "", 1},
           Case{{{"TMP", Path("none")}}, "", 1},
           Case{{}, "", 0},
       }) {
    host.env.Clear();
    for (const auto& [name, value] : c.env) host.env.Set(name, value);
    vfs.calls = {};
    // A marker no search leaves behind, so an untouched code can be told from a successful 0.
    DirSearchError = 99;
    RecFileStartup();
    const std::string expected = c.expected.empty() ? CurrentDir() : c.expected;
    EXPECT_EQ(TempDir, expected) << expected;
    EXPECT_EQ(vfs.calls.stat, c.searches) << expected;
    // A search leaves 0; without any search the code is as it was.
    EXPECT_EQ(DirSearchError, c.searches > 0 ? 0 : 99) << expected;
  }
  // The last case makes no search and so leaves 99 in this global.
  DirSearchError = 0;
}

TEST_F(TempDirTest, LongNamesKeepTheirFirst116Characters) {
  std::string deep = dir.Path("");
  // Needs a base path of at most 130 bytes, as the unsigned subtraction would wrap.
  deep += std::string(130 - deep.size(), 'd');
  ASSERT_EQ(deep.size(), 130u);
  std::filesystem::create_directory(deep);

  host.env.Set("TEMP", deep);
  RecFileStartup();
  EXPECT_EQ(TempDir, deep.substr(0, 116));

  // The current directory is cut the same way.
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(deep);
  host.env.Clear();
  RecFileStartup();
  // The working directory belongs to the whole process, so it is put back before the check.
  std::filesystem::current_path(before);
  EXPECT_EQ(TempDir, deep.substr(0, 116));
}

TEST_F(TempDirTest, ValuesAreKeptInCodePage852) {
  const std::string folder = Path("tymczasowe-\xC5\xBC");  // "tymczasowe-ż"
  std::filesystem::create_directory(platform::testing::PathOf(folder));
  host.env.Set("qzTEMP", folder);
  // Asked for in another case than it was set.
  const ShortStr value = EnvDirectory("qztemp");
  EXPECT_EQ(value, platform::HostToCp852(folder));
  EXPECT_EQ(value.Str().back(), '\xBE');
}

TEST_F(TempDirTest, StartupKeepsNetworkSettingsUnlessAlreadyLocal) {
  RecFileStartup();
  EXPECT_TRUE(NetworkMode);
  EXPECT_EQ(ShareDenyNone, 0x40);
  NetworkMode = false;
  RecFileStartup();
  EXPECT_EQ(ShareDenyNone, 0);
  EXPECT_EQ(ShareExclusive, 0);
}

}  // namespace
}  // namespace recfile_test
