// --scan and --show of the real program on real files: what they print,
// their exit codes, that they change nothing and wait for no lock, and
// that the command --scan gives removes exactly what it listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/words.h"
#include "platform/cp852.h"
#include "tests/support/linux/process.h"
#include "tests/support/record_layouts.h"

namespace {

using platform::testing::Damage;
using platform::testing::Layout;
using platform::testing::MakeFile;
using platform::testing::ProcessOptions;
using platform::testing::ProcessResult;
using platform::testing::RunProcess;
using platform::testing::TempDir;

constexpr int kRecordSize = 1024;
const std::string kRecdrop = RD_BUILD_DIR "/recdrop";
const std::string kLockHolder = RD_BUILD_DIR "/support/lock_holder";
const std::string kBanner =
    "Program do usuwania uszkodzonych rekordow z danych zapisow do QL417\n";
const std::string kName = "2019W417.3";

void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The words of a line after a prefix.
std::vector<std::string> WordsAfter(const std::string& text, const std::string& prefix) {
  for (const std::string& line : Lines(text)) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::vector<std::string> words;
    std::istringstream in(line.substr(prefix.size()));
    for (std::string w; in >> w;) words.push_back(w);
    return words;
  }
  return {};
}

class Folder {
 public:
  explicit Folder(const std::string& bytes) { WriteFile(data(), bytes); }
  std::string data() const { return dir_.Path(kName); }
  ProcessResult Run(const std::vector<std::string>& args) const {
    ProcessOptions options;
    options.dir = dir_.path();
    return RunProcess(kRecdrop, args, options, 60000);
  }

 private:
  TempDir dir_;
};

// ---- --show -------------------------------------------------------------------

// Record 1 a text, record 2 every byte value in turn, record 3 Polish
// letters; then 300 bytes of a partial record.
std::string ShowFile() {
  std::string r1(kRecordSize, ' ');
  r1.replace(0, 12, "Rekord nr 1;");
  std::string r2(kRecordSize, '\0');
  for (int i = 0; i < kRecordSize; ++i) r2[i] = static_cast<char>(i % 256);
  std::string r3(kRecordSize, '.');
  const std::string letters = platform::Utf8ToCp852("Zając żółw");
  r3.replace(0, letters.size(), letters);
  return r1 + r2 + r3 + std::string(300, 'z');
}

const std::string kShowHead = kBanner + "Rekordy pliku " + kName + "\n";

TEST(ShowTest, FirstLastPartialMissingAndHexadecimal) {
  const Folder dir(ShowFile());
  const std::string before = ReadFile(dir.data());

  const ProcessResult r = dir.Run({kName, "--show", "1", "$3", "4", "9", "$FFFFFFFF"});

  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 2u + 1 + 64 + 1 + 64 + 1 + 19 + 2);
  EXPECT_EQ(kShowHead, lines[0] + "\n" + lines[1] + "\n");
  EXPECT_EQ(lines[2], "Rekord nr 1 ($1), bajty pliku 0-1023:");
  EXPECT_EQ(lines[3], "000  52 65 6B 6F 72 64 20 6E  72 20 31 3B 20 20 20 20  Rekord nr 1;    ");
  EXPECT_EQ(lines[66], "3F0  20 20 20 20 20 20 20 20  20 20 20 20 20 20 20 20                  ");
  EXPECT_EQ(lines[67], "Rekord nr 3 ($3), bajty pliku 2048-3071:");
  EXPECT_EQ(lines[68],
            "000  5A 61 6A A5 63 20 BE A2  88 77 2E 2E 2E 2E 2E 2E  Zaj\xC4\x85" "c "
            "\xC5\xBC\xC3\xB3\xC5\x82w......");
  EXPECT_EQ(lines[132],
            "Rekord nr 4 ($4): niepelny, tylko 300 z 1024 bajtow na koncu pliku (nie jest "
            "liczony jako rekord), bajty pliku 3072-3371:");
  EXPECT_EQ(lines[133], "000  7A 7A 7A 7A 7A 7A 7A 7A  7A 7A 7A 7A 7A 7A 7A 7A  zzzzzzzzzzzzzzzz");
  // The last line of the part: 12 bytes, the room of the other 4 blank.
  EXPECT_EQ(lines[151], "120  7A 7A 7A 7A 7A 7A 7A 7A  7A 7A 7A 7A              zzzzzzzzzzzz");
  EXPECT_EQ(lines[152],
            "Rekord nr 9 ($9): nie ma go w pliku, plik ma rekordow: 3 i niepelny rekord "
            "(bajtow: 300).");
  EXPECT_EQ(lines[153],
            "Rekord nr -1 ($FFFFFFFF): nie ma go w pliku, plik ma rekordow: 3 i niepelny "
            "rekord (bajtow: 300).");
  EXPECT_EQ(ReadFile(dir.data()), before);
}

// Bytes that show nothing as text are dots; the others are the glyphs of
// code page 852, converted for the terminal.
TEST(ShowTest, BytesOutsidePrintableText) {
  const Folder dir(ShowFile());
  const ProcessResult r = dir.Run({kName, "--pokaz", "2"});
  ASSERT_EQ(r.exit_code, 0);
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 3u + 64);
  EXPECT_EQ(lines[3], "000  00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  ................");
  EXPECT_EQ(lines[4], "010  10 11 12 13 14 15 16 17  18 19 1A 1B 1C 1D 1E 1F  ................");
  EXPECT_EQ(lines[5], "020  20 21 22 23 24 25 26 27  28 29 2A 2B 2C 2D 2E 2F   !\"#$%&'()*+,-./");
  EXPECT_EQ(lines[10], "070  70 71 72 73 74 75 76 77  78 79 7A 7B 7C 7D 7E 7F  pqrstuvwxyz{|}~.");
  std::string high;
  for (int b = 0x80; b < 0x90; ++b) high += static_cast<char>(b);
  EXPECT_EQ(lines[11], "080  80 81 82 83 84 85 86 87  88 89 8A 8B 8C 8D 8E 8F  " +
                           platform::Cp852ToUtf8(high));
  // The soft hyphen (F0) and the no-break space (FF) show nothing.
  std::string top = ".";
  for (int b = 0xF1; b < 0xFF; ++b) top += static_cast<char>(b);
  EXPECT_EQ(lines[18], "0F0  F0 F1 F2 F3 F4 F5 F6 F7  F8 F9 FA FB FC FD FE FF  " +
                           platform::Cp852ToUtf8(top) + ".");
}

TEST(ShowTest, AMalformedNumberEndsTheNumbers) {
  const Folder dir(ShowFile());
  const ProcessResult r = dir.Run({kName, "--show", "9", "x", "1"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, kShowHead +
                       "Rekord nr 9 ($9): nie ma go w pliku, plik ma rekordow: 3 i niepelny "
                       "rekord (bajtow: 300).\nBLAD : niepoprawny numer x\n");
  EXPECT_EQ(dir.Run({kName, "--show"}).out,
            kShowHead + "BLAD : podaj numery rekordow do pokazania\n");
}

// ---- --scan ---------------------------------------------------------------------

const std::string kScanHead = kBanner + "Szukanie uszkodzonych rekordow w pliku " + kName + "\n";

std::string Counted(int64_t records, int64_t found) {
  return "Przejrzano rekordow: " + std::to_string(records) +
         ", wygladajacych na uszkodzone: " + std::to_string(found) + ".\n";
}

TEST(ScanTest, NoRecordsOneRecordAndAPartialOnly) {
  const struct {
    const char* name;
    std::string bytes;
    std::string out;
    int exit_code;
  } cases[] = {
      {"empty", "", kScanHead + Counted(0, 0), 0},
      {"one_record", MakeFile(Layout::kText, 1, 3), kScanHead + Counted(1, 0), 0},
      {"partial_only", std::string(500, 'z'),
       kScanHead +
           "Za ostatnim rekordem (nr 0) jest niepelny rekord (bajtow: 500), ktory nie jest "
           "liczony jako rekord; usunie go: recdrop " + kName + " -T 1\n" + Counted(0, 0),
       7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Folder dir(c.bytes);
    const ProcessResult r = dir.Run({kName, "--scan"});
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(ReadFile(dir.data()), c.bytes);
  }
}

// The file's records as numbered before, without those removed.
std::string Without(const std::string& bytes, const std::vector<int64_t>& removed) {
  std::string left;
  for (int64_t n = 1; n * kRecordSize <= static_cast<int64_t>(bytes.size()); ++n)
    if (std::find(removed.begin(), removed.end(), n) == removed.end())
      left += bytes.substr(static_cast<size_t>((n - 1) * kRecordSize), kRecordSize);
  return left;
}

// Damaged records of several kinds: each listed with its reason, then the
// count, and the commands to look at them, to remove them and to undo;
// the removal command, run, removes exactly them, and a scan afterwards
// finds nothing.
TEST(ScanTest, TheListedCommandRemovesExactlyTheListedRecords) {
  const std::vector<int64_t> damaged = {3, 700, 1500, 2999};
  const std::string bytes =
      MakeFile(Layout::kBinary, 3000, 7,
               {{3, Damage::kZeros}, {700, Damage::kRandomQuarter}, {1500, Damage::kForeign},
                {2999, Damage::kOnes}});
  const Folder dir(bytes);

  const ProcessResult r = dir.Run({kName, "--szukaj"});

  EXPECT_EQ(r.exit_code, 7);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(dir.data()), bytes);
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 2u + 4 + 1 + 3) << r.out;
  EXPECT_EQ(lines[2].rfind("Nr 3 ($3): caly rekord to jeden powtorzony bajt $00, ocena ", 0), 0u);
  EXPECT_EQ(lines[3].rfind("Nr 700 ($2BC): ", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4].rfind("Nr 1500 ($5DC): tekst w miejscach, w ktorych inne rekordy maja dane binarne lub zera, ocena ", 0), 0u) << lines[4];
  EXPECT_EQ(lines[5].rfind("Nr 2999 ($BB7): caly rekord to jeden powtorzony bajt $FF, ocena ", 0), 0u);
  EXPECT_EQ(lines[6], "Przejrzano rekordow: 3000, wygladajacych na uszkodzone: 4.");
  EXPECT_EQ(lines[7], "Obejrzyj je przed usunieciem: recdrop " + kName + " --show 3 700 1500 2999");
  EXPECT_EQ(lines[8], "Usuniesz je poleceniem: recdrop " + kName + " 3 700 1500 2999");
  EXPECT_EQ(lines[9], "Gdyby usunieto dobry rekord, przywroci go: recdrop " + kName + " --undo");

  const std::vector<std::string> command = WordsAfter(r.out, "Usuniesz je poleceniem: recdrop ");
  ASSERT_FALSE(command.empty());
  const ProcessResult removal = dir.Run(command);
  EXPECT_EQ(removal.exit_code, 0) << removal.out;
  EXPECT_EQ(ReadFile(dir.data()), Without(bytes, damaged));

  const ProcessResult again = dir.Run({kName, "--scan"});
  EXPECT_EQ(again.out, kScanHead + Counted(2996, 0));
  EXPECT_EQ(again.exit_code, 0);
}

// A run of consecutive records is removed with -Z; a name with a blank is
// quoted in the commands.
TEST(ScanTest, ARunOfRecordsAndANameWithABlank) {
  const TempDir dir;
  const std::string name = "dane 2019W417.3";
  const std::string bytes = MakeFile(Layout::kText, 500, 9,
                                     {{10, Damage::kRandom}, {11, Damage::kFill}, {12, Damage::kRandom}});
  WriteFile(dir.Path(name), bytes);
  ProcessOptions options;
  options.dir = dir.path();
  const ProcessResult r = RunProcess(kRecdrop, {name, "--scan"}, options, 60000);
  EXPECT_EQ(r.exit_code, 7);
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "Obejrzyj je przed usunieciem: recdrop \"" + name + "\" --show 10 11 12");
  EXPECT_EQ(lines[lines.size() - 2], "Usuniesz je poleceniem: recdrop \"" + name + "\" -Z 10 12");
}

// Another station holds the whole file locked: the scan reads it all the
// same, at once, and the lock is still held after it.
TEST(ScanTest, ReadsWhileAnotherStationHoldsTheLock) {
  const std::string bytes = MakeFile(Layout::kDigits, 1000, 5, {{500, Damage::kRandom}});
  const Folder dir(bytes);
  platform::testing::Process holder;
  ProcessOptions options;
  options.input_pipe = true;
  ASSERT_TRUE(holder.Start(kLockHolder, {dir.data(), "0", "0", "ofd", "-1"}, options));
  std::string line;
  ASSERT_TRUE(holder.ReadLine(&line, 60000) && line == "locked");

  const auto start = std::chrono::steady_clock::now();
  const ProcessResult r = dir.Run({kName, "--scan"});
  const auto took = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(r.exit_code, 7);
  EXPECT_NE(r.out.find("Nr 500 ($1F4): "), std::string::npos) << r.out;
  // Far below one series of lock tries (30 x 50 ms).
  EXPECT_LT(took, std::chrono::milliseconds(1400));
  holder.CloseInput();
  EXPECT_EQ(holder.Wait(60000).exit_code, 0);
  EXPECT_EQ(ReadFile(dir.data()), bytes);
}

// The journal of an interrupted removal beside the file the name leads
// to: --scan and --show say so right after the file's line, through a link
// too, and leave the file and the journal as they are.
TEST(ScanTest, AJournalBesideTheFileIsSaidFirst) {
  const std::string bytes = MakeFile(Layout::kDigits, 100, 5, {});
  const Folder dir(bytes);
  WriteFile(dir.data() + ".rdj", "RDJ2");
  const std::string link = std::filesystem::path(dir.data()).parent_path() / "link";
  std::filesystem::create_symlink(dir.data(), link);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"link", "--scan"}, {"link", "--show", "1"}}) {
    SCOPED_TRACE(args[1]);
    const ProcessResult r = dir.Run(args);
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_GE(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[1].substr(lines[1].size() - 5), " link");
    EXPECT_EQ(lines[2], words::kJournalBeside);
  }
  EXPECT_EQ(ReadFile(dir.data()), bytes);
  EXPECT_EQ(ReadFile(dir.data() + ".rdj"), "RDJ2");
}

}  // namespace
