// --help and --version of the real program. Each answers only when it is
// the whole command line; with anything after it the word is an ordinary
// argument, a file name in the first place.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/words.h"
#include "platform/words.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/linux/process.h"

namespace {

using platform::testing::ProcessOptions;
using platform::testing::ProcessResult;
using platform::testing::RunProcess;
using platform::testing::TempDir;

const std::string kRecdrop = RD_BUILD_DIR "/recdrop";

// Record n of a test file: 1024 copies of one letter, 'a' for the first.
std::string Records(const std::string& letters) {
  std::string bytes;
  for (char c : letters) bytes += std::string(1024, c);
  return bytes;
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What --help shows after the usage text: the forms that only look at the
// file, the log's, the dry run.
const std::string kMoreHelp = [] {
  std::string lines;
  for (std::string_view line : words::kMoreHelp) lines.append(line).append("\n");
  return lines;
}();

ProcessResult RunIn(const TempDir& dir, const std::vector<std::string>& args) {
  ProcessOptions options;
  options.dir = dir.path();
  return RunProcess(kRecdrop, args, options);
}

struct InfoCase {
  const char* name;
  std::vector<std::string> args;
  int exit_code;
  // All of standard output; nullopt: what a run without arguments prints
  // (the banner and the usage text).
  std::optional<std::string> out;
  // A data file of the records "abc" in the run's folder, and the records
  // it keeps.
  std::string file;
  std::string left = "abc";
  // The usage text is followed by the lines of --help.
  bool help = false;
};

void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }

class HelpVersionTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(HelpVersionTest, AnswersOnlyAsTheWholeCommandLine) {
  const InfoCase& c = GetParam();
  const TempDir dir;
  const std::string file = dir.Path(c.file);
  std::ofstream(file, std::ios::binary) << Records("abc");
  const std::string usage = RunIn(dir, {}).out;

  const ProcessResult r = RunIn(dir, c.args);

  EXPECT_EQ(r.out, c.out.value_or(usage + (c.help ? kMoreHelp : "")));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(ReadFile(file), Records(c.left));
}

std::string Removal(const std::string& file, const std::string& line) {
  return "Program do usuwania uszkodzonych rekordow z danych zapisow do "
         "QL417\nUsuwanie danych z pliku " +
         file + "\n" + line + "\nKoniec usuwania\n";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Words, HelpVersionTest,
    ::testing::Values(
        InfoCase{"help", {"--help"}, 0, {}, "2019W417.3", "abc", true},
        InfoCase{"version", {"--version"}, 0, "recdrop " RD_VERSION "\n", "2019W417.3"},
        // Only the exact words.
        InfoCase{"short_h", {"-h"}, 1, {}, "2019W417.3"},
        InfoCase{"upper_case_help", {"--HELP"}, 1, {}, "2019W417.3"},
        InfoCase{"short_v", {"-V"}, 1, {}, "2019W417.3"},
        // An empty second argument is an argument: the usage text as always.
        InfoCase{"help_then_empty", {"--help", ""}, 1, {}, "--help"},
        // Followed by more, the word names the data file.
        InfoCase{"help_as_file", {"--help", "1"}, 0,
                 Removal("--help", "Nr :1 TRUE"), "--help", "bc"},
        InfoCase{"version_as_file", {"--version", "-T", "2"}, 0,
                 Removal("--version", "TRUE"), "--version", "a"},
        // After the file name it is a malformed record number.
        InfoCase{"help_as_number", {"2019W417.3", "--help"}, 0,
                 Removal("2019W417.3", "BLAD : niepoprawny numer --help"), "2019W417.3"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// An answer that cannot be written (a full disk, a reader gone) is said on
// standard error, with exit code 4; a standard output the program was
// started without takes it all.
TEST(HelpVersionOutputTest, AnAnswerThatCannotBeWrittenIsSaid) {
  const std::string lost(words::kOutputLostReport);
  const struct {
    const char* name;
    const char* file;
    bool broken, closed;
    int exit_code;
    std::string err;
  } cases[] = {{"full", "/dev/full", false, false, 4, lost},
               {"reader_gone", nullptr, true, false, 4, lost},
               {"closed", nullptr, false, true, 0, ""}};
  for (const auto& c : cases) {
    for (const char* word : {"--help", "--version"}) {
      SCOPED_TRACE(std::string(c.name) + " " + word);
      ProcessOptions options;
      if (c.file != nullptr) options.output_file = c.file;
      options.broken_output = c.broken;
      if (c.closed) options.closed = {1};
      const ProcessResult r = RunProcess(kRecdrop, {word}, options);
      EXPECT_EQ(r.exit_code, c.exit_code);
      EXPECT_EQ(r.err, c.err);
    }
  }
}

// On a terminal the answer is written at the cursor like any line tool's,
// in one write of its lines, with the terminal not taken over (its modes not
// set, the controlling terminal not opened): the screen is neither cleared
// nor pushed into the scrollback, and the pane's whole history holds the
// lines before, the answer and the shell's line after, one after the other.
class HelpVersionOnATerminalTest : public e2e::TmuxTest {};

TEST_F(HelpVersionOnATerminalTest, TheAnswerIsOneWriteAfterTheLinesBefore) {
  if (RunProcess("strace", {"-V"}).exit_code != 0) GTEST_SKIP() << "strace is not installed";
  const TempDir dir;
  const std::string usage = RunIn(dir, {}).out;
  for (const std::string word : {"--help", "--version"}) {
    SCOPED_TRACE(word);
    e2e::Tmux tmux;
    const std::string trace = tmux.dir.Path("trace");
    ASSERT_TRUE(tmux.Start("sh -c 'echo before one; echo before two; strace -qq -o " + trace +
                           " -e trace=write,ioctl,open,openat " + kRecdrop + " " + word +
                           "; echo exit $?'"));
    ASSERT_TRUE(e2e::WaitFor([&] { return tmux.ScreenHas("exit "); }))
        << e2e::Dump(tmux.Screen());
    const std::vector<std::string> history =
        e2e::Lines(tmux.Run({"capture-pane", "-p", "-S", "-", "-t", "t"}).out, -1);
    std::string all;  // up to the shell's line (tmux notes the end below it)
    for (const std::string& line : history) {
      all += line + "\n";
      if (line.rfind("exit ", 0) == 0) break;
    }
    // The pane keeps no blanks at the ends of its lines.
    std::string answer;
    for (const std::string& line :
         e2e::Lines(word == "--help" ? usage + kMoreHelp : "recdrop " RD_VERSION "\n", -1))
      answer += e2e::Trimmed(line) + "\n";
    EXPECT_EQ(e2e::Trimmed(all), "before one\nbefore two\n" + answer + "exit 0");

    int writes = 0;
    for (const std::string& call : e2e::Lines(e2e::ReadFile(trace), -1)) {
      if (call.rfind("write(", 0) == 0) ++writes;
      EXPECT_EQ(call.find("TCSETS"), std::string::npos) << call;
      EXPECT_EQ(call.find("/dev/tty"), std::string::npos) << call;
    }
    EXPECT_EQ(writes, 1);
  }
}

}  // namespace
