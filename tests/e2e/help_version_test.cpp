// --help and --version of the real program. Each answers only when it is
// the whole command line; with anything after it the word is an ordinary
// argument, a file name in the first place.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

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

  EXPECT_EQ(r.out, c.out.value_or(usage));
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
        InfoCase{"help", {"--help"}, 0, {}, "2019W417.3"},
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

}  // namespace
