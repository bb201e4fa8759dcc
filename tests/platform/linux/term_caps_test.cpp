// The terminal's capabilities: where its terminfo entry is looked for, and
// whether it can put the cursor at a cell, on compiled entries written byte
// by byte into a folder of the test's own (read in a process of their own,
// so that an entry that could hold the open cannot hold the test).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/linux/term_caps.h"
#include "tests/support/linux/process.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

using testing::ProcessOptions;
using testing::RunProcess;

const std::string kProbe = RD_BUILD_DIR "/support/host_probe";

TEST(TerminfoFilesTest, FollowTheLibrarysOrderWithBothFolderNames) {
  const TerminfoPlaces places{"/t", "/h", "/a::/b", true};
  const std::vector<std::string> want = {
      "/t/x/xterm",           "/t/78/xterm",
      "/h/.terminfo/x/xterm", "/h/.terminfo/78/xterm",
      "/a/x/xterm",           "/a/78/xterm",
      // An empty folder of the list stands for the system's.
      "/usr/share/terminfo/x/xterm", "/usr/share/terminfo/78/xterm",
      "/b/x/xterm",           "/b/78/xterm",
      "/etc/terminfo/x/xterm", "/etc/terminfo/78/xterm",
      "/lib/terminfo/x/xterm", "/lib/terminfo/78/xterm",
      "/usr/share/terminfo/x/xterm", "/usr/share/terminfo/78/xterm"};
  EXPECT_EQ(TerminfoFiles("xterm", places), want);
  // Nothing set: the system's folders alone.
  EXPECT_EQ(TerminfoFiles("xterm", TerminfoPlaces{}).size(), 6u);
  EXPECT_TRUE(TerminfoFiles("", places).empty());
}

TEST(CanAddressCursorTest, NamesThatNeedNoEntry) {
  EXPECT_FALSE(CanAddressCursor(nullptr));
  EXPECT_FALSE(CanAddressCursor(""));
  EXPECT_FALSE(CanAddressCursor("dumb"));
  // A name with a folder in it is no entry's name.
  EXPECT_TRUE(CanAddressCursor("../xterm"));
}

// A compiled terminfo entry in the library's legacy format: the names, no
// Booleans, numbers and string capabilities by their index (number 13 is
// max_colors, string 10 cursor_address).
std::string CompiledEntry(const std::string& names,
                          const std::map<int, std::string>& strings,
                          const std::map<int, int>& numbers = {}) {
  std::string e;
  auto u16 = [&](int v) {
    e.push_back(static_cast<char>(v & 0xFF));
    e.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  const int count = strings.empty() ? 0 : strings.rbegin()->first + 1;
  std::vector<int> offsets(static_cast<size_t>(count), 0xFFFF);
  std::string table;
  for (const auto& [index, value] : strings) {
    offsets[static_cast<size_t>(index)] = static_cast<int>(table.size());
    table += value;
    table += '\0';
  }
  const int number_count = numbers.empty() ? 0 : numbers.rbegin()->first + 1;
  u16(0432);  // the magic number
  u16(static_cast<int>(names.size()) + 1);
  u16(0);
  u16(number_count);
  u16(count);
  u16(static_cast<int>(table.size()));
  e += names;
  e += '\0';
  if (e.size() % 2 != 0) e += '\0';
  for (int i = 0; i < number_count; ++i) u16(numbers.count(i) != 0 ? numbers.at(i) : 0xFFFF);
  for (int offset : offsets) u16(offset);
  return e + table;
}

constexpr int kCup = 10;
constexpr int kBell = 1;
constexpr int kColors = 13;

class EntryTest : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(dir.Path(name.substr(0, 1)));
    std::ofstream(dir.Path(name.substr(0, 1) + "/" + name), std::ios::binary)
        << bytes;
  }
  // What the probe says of TERM=name with TERMINFO at the test's folder.
  std::string Ask(const std::string& name, const std::string& what = "cup") {
    ProcessOptions options;
    options.env = {{"TERMINFO", dir.path()}, {"HOME", dir.Path("home")}};
    const auto r = RunProcess(kProbe, {what, name}, options, 10000);
    EXPECT_FALSE(r.timed_out) << name << ": the entry held the open";
    return r.out;
  }
  testing::TempDir dir;
};

TEST_F(EntryTest, CursorAddressingIsReadFromTheEntry) {
  Write("withcup", CompiledEntry("withcup|cup test", {{kBell, "\a"},
                                                      {kCup, "\x1b[%i%p1%d;%p2%dH"}}));
  Write("nocup", CompiledEntry("nocup|no cup test", {{kBell, "\a"}}));
  Write("shortcup", CompiledEntry("shortcup", {{kBell, "\a"}, {kCup + 5, "x"}}));
  Write("broken", "not an entry at all");
  struct Case {
    const char* term;
    const char* answer;
  };
  const Case cases[] = {
      {"withcup", "cup\n"},
      {"nocup", "no cup\n"},
      {"shortcup", "no cup\n"},  // cup absent among more strings
      // What cannot be found or read is taken for a terminal of today.
      {"broken", "cup\n"},
      {"missingentry", "cup\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Ask(c.term), c.answer) << c.term;
}

// Colours where the entry has 8 or more; a monochrome entry (no colours,
// or fewer) gets attributes alone; what cannot be read is taken for a
// terminal of today.
TEST_F(EntryTest, ColoursAreReadFromTheEntry) {
  const std::map<int, std::string> cup = {{kCup, "\x1b[%i%p1%d;%p2%dH"}};
  Write("colour8", CompiledEntry("colour8", cup, {{kColors, 8}}));
  Write("colour256", CompiledEntry("colour256", cup, {{kColors, 256}}));
  Write("mono", CompiledEntry("mono|no colours", cup));
  Write("two", CompiledEntry("two", cup, {{kColors, 2}}));
  Write("broken", "not an entry at all");
  struct Case {
    const char* term;
    const char* answer;
  };
  for (const Case& c : {Case{"colour8", "colors\n"}, Case{"colour256", "colors\n"},
                        Case{"mono", "no colors\n"}, Case{"two", "no colors\n"},
                        Case{"broken", "colors\n"}, Case{"missingentry", "colors\n"}})
    EXPECT_EQ(Ask(c.term, "colors"), c.answer) << c.term;
}

TEST_F(EntryTest, AnEntryThatIsNoPlainFileIsNeverOpened) {
  std::filesystem::create_directories(dir.Path("f"));
  ASSERT_TRUE(testing::MakeFifo(dir.Path("f/fifoterm")));
  std::filesystem::create_directories(dir.Path("d/dirterm"));
  // Also one found only further down the search: a FIFO in ~/.terminfo
  // under the hex name of its first letter.
  std::filesystem::create_directories(dir.Path("home/.terminfo/68"));
  ASSERT_TRUE(testing::MakeFifo(dir.Path("home/.terminfo/68/hexfifo")));
  for (const char* term : {"fifoterm", "dirterm", "hexfifo"})
    EXPECT_EQ(Ask(term), "cup\n") << term;
}

}  // namespace
}  // namespace platform
