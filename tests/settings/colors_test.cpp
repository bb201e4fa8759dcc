/*
 * Tests the colour table against real files: how start-up reads it, how ColorsFile() writes it and
 * reads it back, and when SetColors() takes a new one. The start-up tests put something at
 * ColorsPath(), call InitColors() and compare the live table, copied out by Scheme(), with the
 * expected one. ProgramDir must be right before InitColors(), which takes ColorDir from it; tests
 * that call ColorsFile() directly set ColorDir themselves.
 */
#include "settings/colors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "platform/host.h"
#include "platform/platform.h"
#include "settings/paths.h"
#include "settings/state.h"
#include "tests/support/kept_state.h"
#include "tests/support/temp_dir.h"

namespace {

using Table = std::array<uint8_t, kColorCount>;

// Written out here so that DefaultColors is compared with fixed bytes and not with itself.
constexpr Table kBuiltIn = {0x07, 0x0F, 0x1F, 0x70, 0x07, 0x02,
                            0x0F, 0x0F, 0x4F, 0x0F, 0x70};

Table Filled(uint8_t b) {
  Table t;
  t.fill(b);
  return t;
}

Table Scheme() {
  Table t;
  GetColors(t.data());
  return t;
}

// Binary mode keeps a 0x0A byte, as in kTwenty, from becoming two bytes on Windows. The stream is
// a temporary, so the file is closed before the next statement reads it.
void WriteBytes(const std::string& name, const std::string& bytes) {
  std::ofstream(platform::testing::PathOf(name), std::ios::binary) << bytes;
}

// The real file system, a fresh program directory, and the settings as a
// start of the program has them (the built-in table); they are put back
// after the test.
class ColorsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prev_vfs_ = platform::SetVfs(&platform::HostVfs());
    SettingsLayer.Reset();
    // Set after the reset, so that the reset cannot undo it. The slash is part of the value, as
    // the tests expect ColorDir to end in one too.
    ProgramDir = dir_.path() + "/";
  }
  void TearDown() override { platform::SetVfs(prev_vfs_); }

  // Built from dir_ and not from ColorDir, so it names the same file even when a test changes
  // ProgramDir.
  std::string ColorsPath() const { return dir_.Path("kolory.qz"); }

  platform::testing::TempDir dir_;

 private:
  // Constructed with the fixture, before SetUp() resets the settings, and destroyed after
  // TearDown().
  platform::testing::KeptState<SettingsState> settings_{SettingsLayer};
  platform::Vfs* prev_vfs_ = nullptr;
};

struct FileCase {
  const char* what;
  std::optional<std::string> content;  // nullopt: no file
  Table scheme;                        // the table after start-up
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.what; }

class ColorsStartupTest : public ColorsFileTest,
                          public ::testing::WithParamInterface<FileCase> {};

TEST_P(ColorsStartupTest, ReadsTheFileOnce) {
  const FileCase& c = GetParam();
  // An empty string still makes a file of no bytes; only nullopt leaves the path free.
  if (c.content) WriteBytes(ColorsPath(), *c.content);

  InitColors();

  EXPECT_EQ(ColorDir, dir_.path() + "/");
  // The file's bytes go to the live table only; the defaults stay built in whatever the file
  // holds.
  EXPECT_EQ(std::to_array(DefaultColors), kBuiltIn);
  EXPECT_EQ(Scheme(), c.scheme);
}

const std::string kEleven1F(11, '\x1F');
// Eleven bytes to be read, then nine that must be ignored.
const std::string kTwenty =
    "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B"
    "\xEE\xEE\xEE\xEE\xEE\xEE\xEE\xEE\xEE";

// Ten bytes are too few and nothing of them is used; from eleven on, the first eleven count. A
// table whose first four bytes are all zero is refused: "four_zero" keeps the built-in table,
// while "three_zero" has 0x1F as its fourth byte and is taken whole, zeros included.
INSTANTIATE_TEST_SUITE_P(
    Files, ColorsStartupTest,
    ::testing::Values(
        FileCase{"missing", std::nullopt, kBuiltIn},
        FileCase{"eleven", kEleven1F, Filled(0x1F)},
        FileCase{"twenty", kTwenty, Table{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        FileCase{"five", std::string(5, '\x1F'), kBuiltIn},
        FileCase{"empty", std::string(), kBuiltIn},
        FileCase{"ten", std::string(10, '\x1F'), kBuiltIn},
        FileCase{"four_zero", std::string(4, '\0') + std::string(7, '\x1F'),
                 kBuiltIn},
        FileCase{
            "three_zero", std::string(3, '\0') + std::string(8, '\x1F'),
            Table{0, 0, 0, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ColorsFileTest, DirectoryOfThatNameLeavesBuiltIn) {
  std::filesystem::create_directory(ColorsPath());
  InitColors();
  EXPECT_EQ(Scheme(), kBuiltIn);
}

// Only a regular file is read (a FIFO of that name: see the end-to-end
// tests, where a start-up that waits can be given a time limit).
TEST_F(ColorsFileTest, DeviceOfThatNameLeavesBuiltIn) {
#ifdef _WIN32
  GTEST_SKIP() << "no links to devices on this host";
#endif
  // This device gives as many bytes as are asked for, so reading it would succeed and leave a
  // random table.
  std::filesystem::create_symlink("/dev/urandom", ColorsPath());
  InitColors();
  EXPECT_EQ(Scheme(), kBuiltIn);
}

TEST_F(ColorsFileTest, LinkToARegularFileIsRead) {
#ifdef _WIN32
  GTEST_SKIP() << "links need rights a Windows user rarely has";
#endif
  WriteBytes(dir_.Path("scheme"), kEleven1F);
  // What counts is the kind of the link's target, not that the path itself is a link.
  std::filesystem::create_symlink(dir_.Path("scheme"), ColorsPath());
  InitColors();
  EXPECT_EQ(Scheme(), Filled(0x1F));
}

TEST_F(ColorsFileTest, ShortFileReadsAsBuiltIn) {
  WriteBytes(ColorsPath(), std::string(5, '\x1F'));
  ColorDir = ProgramDir;
  // InitColors() does not run here, so the defaults are filled from the live table, which the
  // reset made the built-in one.
  GetColors(DefaultColors);
  Table buffer{};
  // A short file is no failure: the call returns true and the buffer, zeroed before, holds the
  // built-in table.
  EXPECT_TRUE(ColorsFile(false, buffer.data()));
  EXPECT_EQ(buffer, kBuiltIn);
}

// The program in folders named with Polish letters (two bytes each in
// UTF-8) and with a dot, far beyond 80 characters and 255 bytes: its
// directory is taken whole, and the colours file beside it is read.
TEST_F(ColorsFileTest, DirectoryWithPolishLettersAndADotIsKeptWhole) {
  // Each folder name is 80 bytes, so three of them with the rest of the path pass 255 bytes even
  // before the temporary directory is counted.
  std::string name;
  for (int i = 0; i < 40; ++i) name += "\xC4\x85";  // ą
  const std::string dir =
      dir_.Path(name + "/" + name + "/" + name + "/recdrop-1.0/bin") + "/";
  ASSERT_GT(dir.size(), 255u);
  std::filesystem::create_directories(platform::testing::PathOf(dir));
  WriteBytes(dir + "kolory.qz", kEleven1F);
  ProgramDir = ProgramDirOf(ProgramPathOf(dir + "recdrop"));
  ASSERT_EQ(ProgramDir, dir);
  InitColors();
  EXPECT_EQ(ColorDir, dir);
  EXPECT_EQ(Scheme(), Filled(0x1F));
}

TEST_F(ColorsFileTest, EmptyProgramDirLooksInCurrentDirectory) {
  WriteBytes(ColorsPath(), kEleven1F);
  ProgramDir.clear();
  // The current directory belongs to the whole process, so it is put back before the checks and
  // before dir_ goes away.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  InitColors();
  std::filesystem::current_path(before);
  EXPECT_EQ(ColorDir, "");
  EXPECT_EQ(Scheme(), Filled(0x1F));
}

TEST_F(ColorsFileTest, WritesElevenBytesAndReadsThemBack) {
  ColorDir = ProgramDir;
  WriteBytes(ColorsPath(), std::string(40, 'x'));  // emptied first
  Table out = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60,
               0x70, 0x80, 0x90, 0xA0, 0xB0};
  ASSERT_TRUE(ColorsFile(true, out.data()));
  // Reading back would not show leftover bytes, since those after the eleventh are ignored; the
  // size does.
  EXPECT_EQ(std::filesystem::file_size(ColorsPath()), 11u);

  Table in{};
  ASSERT_TRUE(ColorsFile(false, in.data()));
  EXPECT_EQ(in, out);
}

TEST_F(ColorsFileTest, WriteIntoMissingDirectoryFails) {
  ColorDir = dir_.Path("absent/");
  Table out = kBuiltIn;
  EXPECT_FALSE(ColorsFile(true, out.data()));
  EXPECT_FALSE(ColorsFile(false, out.data()));
}

TEST(SetColorsTest, FourZeroBytesChangeNothing) {
  Table saved = Scheme();
  Table zeros{};
  // A non-zero fifth byte does not help: only the first four decide.
  zeros[4] = 0x55;
  SetColors(zeros.data());
  EXPECT_EQ(Scheme(), saved);

  Table next = saved;
  next[3] = 0x01;  // one non-zero byte among the first four is enough
  next[10] = 0x99;
  SetColors(next.data());
  EXPECT_EQ(Scheme(), next);
  // This test has no fixture to restore the settings, so it puts the table back itself.
  SetColors(saved.data());
}

}  // namespace
