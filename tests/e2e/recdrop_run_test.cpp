// recdrop run as the user runs it: the real program on real data files in a
// temporary directory, standard input from /dev/null and standard output a
// pipe, so console text arrives as UTF-8 lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/shown_words.h"
#include "tests/support/linux/process.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::Process;
using platform::testing::ProcessOptions;
using platform::testing::ProcessResult;
using platform::testing::RunProcess;
using platform::testing::TempDir;

constexpr int kRecordSize = 1024;
constexpr int kTimeoutMs = 60000;
const std::string kRecdrop = RD_BUILD_DIR "/recdrop";
const std::string kLockHolder = RD_BUILD_DIR "/support/lock_holder";
const std::string kDataName = "2019W417.3";

// ---- Data files whose records show their original numbers ----------------

// Record n: its number in words the eye can find, then bytes that depend on
// the number all the way to the end, so a record cut or mixed shows.
std::string Record(int n) {
  std::string r(kRecordSize, '\0');
  const std::string head = "Rekord nr " + std::to_string(n) + ";";
  r.replace(0, head.size(), head);
  for (size_t i = head.size(); i < r.size(); ++i) {
    r[i] = static_cast<char>('A' + (n * 7 + i) % 26);
  }
  return r;
}

void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file of records 1..count followed by extra bytes of a partial record.
std::string DataBytes(int count, int extra = 0) {
  std::string bytes;
  for (int n = 1; n <= count; ++n) bytes += Record(n);
  return bytes + std::string(static_cast<size_t>(extra), 'z');
}

// What a data file holds: the original numbers of its whole records (0 for
// a record that is no original) and the bytes of a partial record.
struct Contents {
  std::vector<int> records;
  int extra = 0;
  bool operator==(const Contents&) const = default;
};

void PrintTo(const Contents& c, std::ostream* os) {
  *os << "records {";
  for (int n : c.records) *os << ' ' << n;
  *os << " } + " << c.extra << " bytes";
}

Contents ContentsOf(const std::string& name) {
  const std::string bytes = ReadFile(name);
  Contents c;
  const size_t whole = bytes.size() / kRecordSize;
  for (size_t i = 0; i < whole; ++i) {
    const std::string rec = bytes.substr(i * kRecordSize, kRecordSize);
    int n = 0;
    if (std::sscanf(rec.c_str(), "Rekord nr %d;", &n) != 1 ||
        rec != Record(n)) {
      n = 0;
    }
    c.records.push_back(n);
  }
  c.extra = static_cast<int>(bytes.size() % kRecordSize);
  return c;
}

std::vector<int> Numbers(int from, int to) {
  std::vector<int> v;
  for (int n = from; n <= to; ++n) v.push_back(n);
  return v;
}

std::vector<int> AllBut(int count, std::vector<int> removed) {
  std::vector<int> v;
  for (int n = 1; n <= count; ++n) {
    if (std::find(removed.begin(), removed.end(), n) == removed.end()) {
      v.push_back(n);
    }
  }
  return v;
}

// ---- What recdrop prints --------------------------------------------------

const std::string kBanner =
    "Program do usuwania uszkodzonych rekordow z danych zapisow do QL417\n";

// UTF-8 on standard output: "\xC3\xB3" is ó.
const std::string kUsage =
    "kt\xC3\xB3rych nie mozna skreslic z poziomu programu tj.program przy "
    "pr\xC3\xB3"
    "bie\n"
    "odczytania tych rekor\xC3\xB3w wysypuje sie, np. po padzie Twardziela "
    "czy FD.\n"
    "Nalezy takie rekody znalesc i zapisac na kartce ich numery.\n"
    "Wywolanie:\n"
    " recdrop[.exe] rrrrW417.mm  Nr1 Nr2 Nr3 ...\n"
    " recdrop[.exe] rrrrW417.mm  -T Nr\n"
    " recdrop[.exe] rrrrW417.mm  -Z NrOd NrDo\n"
    " rrrrW417.mm - nazwa pliku z danymi KPR od wersji QL417\n"
    "               np 2019W417.3 dla marca 2019\n"
    " Nr1   - numery rekordow do usuniecia w porzadku narastajacym !\n"
    "         np. 3 7 9 96 103\n"
    " lub \n"
    " -T Nr - usuwa wszystkie zapisy od N wlacznie\n"
    "         np. -T 13 usunie rekord 13 i wszytkie za nim\n"
    " -Z   - usuwa wszystkie zapisy od NrOD do NrDo wlacznie\n"
    "UWAGA !\n"
    "Program usuwa dane BEZPOWROTNIE, WYMAZUJAC JE Z DYSKU !\n"
    "Zalecia sie przed uruchomieniem tego programu zapisac/zarchiwizowac\n"
    "dane w tym pliku np.poleceniem copy rrrrW417.mm InnaNazwa\n"
    "w przytoczonym przykladzie     copy 2019W417.3  2019W417.X3\n"
    "W\xC3\xB3wczas, po nieudanej operacji usuwania czy zniszczenia pliku\n"
    "mozna go odtworzyc poleceniem odwrotnym tj.\n"
    "copy InnaNazwa rrrrW417.mm dla naszego przykladu copy 2019W417.X3 "
    "2019W417.3\n";

std::string Opened(const std::string& name) {
  return kBanner + "Usuwanie danych z pliku " + name + "\n";
}

// A whole run on the standard data file: its lines between the opening and
// the closing line.
std::string RunOutput(const std::vector<std::string>& lines) {
  std::string out = Opened(kDataName);
  for (const std::string& line : lines) out += line + "\n";
  return out + "Koniec usuwania\n";
}

const std::string kNotAscending = "BLAD : Numery musza byc narastajaco !";
const std::string kBadTail = "Niepoprawny numer rekordu";

// A temporary folder holding the data file, where recdrop runs.
class DataDir {
 public:
  explicit DataDir(int records, int extra = 0) {
    WriteFile(data(), DataBytes(records, extra));
    options.dir = dir_.path();
  }

  std::string Path(std::string_view name) const { return dir_.Path(name); }
  std::string data() const { return Path(kDataName); }
  Contents State() const { return ContentsOf(data()); }

  ProcessResult Run(const std::vector<std::string>& args,
                    const std::string& program = kRecdrop) const {
    return RunProcess(program, args, options, kTimeoutMs);
  }

  ProcessOptions options;

 private:
  TempDir dir_;
};

// ---- The command line -------------------------------------------------------

struct RunCase {
  const char* name;
  int records;  // of the data file "2019W417.3"
  int extra;    // bytes of a partial last record
  std::vector<std::string> args;
  std::string out;  // all of standard output
  int exit_code;
  std::optional<Contents> left;  // nullopt: the file is unchanged
  std::string err = "";          // all of standard error
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// The refusal box of a negative position, as standard error tells it when
// no one sees the console.
std::string Refused(int64_t position) {
  return "B\xC5\x82\xC4\x85" "d\nPr\xC3\xB3" "ba usuni\xC4\x99" "cia rekordu #" +
         std::to_string(position) + "\n";
}

class CommandLineTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(CommandLineTest, PrintsRemovesAndEnds) {
  const RunCase& c = GetParam();
  const DataDir dir(c.records, c.extra);
  const Contents before = dir.State();

  const ProcessResult r = dir.Run(c.args);

  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(dir.State(), c.left.value_or(before));
}

Contents Left(std::vector<int> records, int extra = 0) {
  return Contents{std::move(records), extra};
}

const std::string F = kDataName;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        // Usage text before the file is opened.
        RunCase{"no_arguments", 10, 0, {}, kBanner + kUsage, 1, {}},
        RunCase{"only_the_file", 10, 0, {F}, kBanner + kUsage, 1, {}},
        RunCase{"empty_second", 10, 0, {F, ""}, kBanner + kUsage, 1, {}},
        RunCase{"question_at_end", 10, 0, {F + "?", "3"}, kBanner + kUsage, 1, {}},
        RunCase{"question_inside", 10, 0, {"2019W?17.3", "-T", "1"},
                kBanner + kUsage, 1, {}},
        RunCase{"question_alone", 10, 0, {"?", "3"}, kBanner + kUsage, 1, {}},
        // A file that cannot be opened: the reason on standard error.
        RunCase{"missing_file", 10, 0, {"2019W417.4", "3"}, kBanner + kUsage, 1, {},
                "recdrop: 2019W417.4: nie ma takiego pliku\n"},
        RunCase{"missing_folder", 10, 0, {"dane/2019W417.3", "3"}, kBanner + kUsage, 1, {},
                "recdrop: dane/2019W417.3: nie ma takiej sciezki\n"},

        // The list form.
        RunCase{"list_3_7_9", 10, 0, {F, "3", "7", "9"},
                RunOutput({"Nr :3 TRUE", "Nr :7 TRUE", "Nr :9 TRUE"}), 0,
                Left({1, 2, 4, 5, 6, 8, 10})},
        RunCase{"list_repeated", 10, 0, {F, "3", "3"},
                RunOutput({"Nr :3 TRUE", kNotAscending}), 0, Left(AllBut(10, {3}))},
        RunCase{"list_descending", 10, 0, {F, "5", "4", "6"},
                RunOutput({"Nr :5 TRUE", kNotAscending}), 0, Left(AllBut(10, {5}))},
        RunCase{"list_malformed", 10, 0, {F, "5", "x", "7"},
                RunOutput({"Nr :5 TRUE", "BLAD : niepoprawny numer x"}), 0,
                Left(AllBut(10, {5}))},
        RunCase{"list_zero", 10, 0, {F, "0"}, RunOutput({kNotAscending}), 0, {}},
        RunCase{"list_negative", 10, 0, {F, "-5"}, RunOutput({kNotAscending}), 0, {}},
        RunCase{"list_past_end", 12, 0, {F, "12", "15"},
                RunOutput({"Nr :12 TRUE", "Nr :15 FALSE"}), 0, Left(Numbers(1, 11))},
        RunCase{"list_ends_at_empty", 10, 0, {F, "3", "", "5"},
                RunOutput({"Nr :3 TRUE"}), 0, Left(AllBut(10, {3}))},
        RunCase{"list_number_forms", 20, 0, {F, " 2", "+4", "$C", "$e"},
                RunOutput({"Nr :2 TRUE", "Nr :4 TRUE", "Nr :12 TRUE", "Nr :14 TRUE"}),
                0, Left(AllBut(20, {2, 4, 12, 14}))},
        RunCase{"list_trailing_blank", 10, 0, {F, "12 "},
                RunOutput({"BLAD : niepoprawny numer 12 "}), 0, {}},
        RunCase{"list_decimal_point", 10, 0, {F, "1.0"},
                RunOutput({"BLAD : niepoprawny numer 1.0"}), 0, {}},
        RunCase{"list_above_32_bits", 10, 0, {F, "2147483648"},
                RunOutput({"BLAD : niepoprawny numer 2147483648"}), 0, {}},
        RunCase{"list_largest", 10, 0, {F, "2147483647"},
                RunOutput({"Nr :2147483647 FALSE"}), 0, {}},
        RunCase{"list_ten_characters", 10, 0, {F, "0000000003"},
                RunOutput({"Nr :3 TRUE"}), 0, Left(AllBut(10, {3}))},
        RunCase{"list_eleven_characters", 10, 0, {F, "2", "00000000003", "5"},
                RunOutput({"Nr :2 TRUE", "BLAD : niepoprawny numer 0000000000"}), 0,
                Left(AllBut(10, {2}))},
        RunCase{"list_empty_file", 0, 0, {F, "1"}, RunOutput({"Nr :1 FALSE"}), 0, {}},
        RunCase{"list_last_of_partial", 3, 500, {F, "3"}, RunOutput({"Nr :3 TRUE"}),
                0, Left({1, 2})},
        RunCase{"list_first_of_partial", 3, 500, {F, "1"}, RunOutput({"Nr :1 TRUE"}),
                0, Left({2, 3})},
        RunCase{"list_partial_is_no_record", 3, 500, {F, "4"},
                RunOutput({"Nr :4 FALSE"}), 0, {}},

        // The range form.
        RunCase{"range_3_5", 10, 0, {F, "-Z", "3", "5"},
                RunOutput({"usuwanie zakresu od 3 do 5", "TRUE", "TRUE", "TRUE"}), 0,
                Left(AllBut(10, {3, 4, 5}))},
        RunCase{"range_lower_case", 10, 0, {F, "-z", "3", "5", "7"},
                RunOutput({"usuwanie zakresu od 3 do 5", "TRUE", "TRUE", "TRUE"}), 0,
                Left(AllBut(10, {3, 4, 5}))},
        RunCase{"range_of_one", 10, 0, {F, "-Z", "$A", "10"},
                RunOutput({"usuwanie zakresu od 10 do 10", "TRUE"}), 0,
                Left(Numbers(1, 9))},
        RunCase{"range_past_end", 10, 0, {F, "-Z", "9", "12"},
                RunOutput({"usuwanie zakresu od 9 do 12", "TRUE", "TRUE", "FALSE",
                           "FALSE"}),
                0, Left(Numbers(1, 8))},
        // Refused: one report for the whole range.
        RunCase{"range_from_zero", 10, 0, {F, "-Z", "0", "1"},
                RunOutput({"usuwanie zakresu od 0 do 1", "FALSE", "FALSE"}), 0, {},
                Refused(-1)},
        RunCase{"range_from_lowest", 10, 0, {F, "-Z", "-2147483648", "-2147483647"},
                RunOutput({"usuwanie zakresu od -2147483648 do -2147483647", "FALSE",
                           "FALSE"}),
                0, {}, Refused(-2147483648LL)},
        RunCase{"range_hex_negative", 10, 0, {F, "-Z", "$FFFFFFFF", "-$1"},
                RunOutput({"usuwanie zakresu od -1 do -1", "FALSE"}), 0, {},
                Refused(-2)},
        RunCase{"range_reversed", 10, 0, {F, "-Z", "5", "3"},
                Opened(F) + kUsage, 1, {}},
        RunCase{"range_no_bounds", 10, 0, {F, "-Z"}, Opened(F) + kUsage, 1, {}},
        RunCase{"range_one_bound", 10, 0, {F, "-Z", "3"}, Opened(F) + kUsage, 1, {}},
        RunCase{"range_malformed", 10, 0, {F, "-Z", "3", "5x"}, Opened(F) + kUsage,
                1, {}},
        RunCase{"range_switch_longer", 10, 0, {F, "-ZZ", "3", "5"},
                RunOutput({"BLAD : niepoprawny numer -ZZ"}), 0, {}},

        // The tail form.
        RunCase{"tail_13_of_20", 20, 0, {F, "-T", "13"}, RunOutput({"TRUE"}), 0,
                Left(Numbers(1, 12))},
        RunCase{"tail_lower_case", 20, 0, {F, "-t", "13", "99"}, RunOutput({"TRUE"}),
                0, Left(Numbers(1, 12))},
        RunCase{"tail_first", 20, 0, {F, "-T", "1"}, RunOutput({"TRUE"}), 0, Left({})},
        RunCase{"tail_21_of_20", 20, 0, {F, "-T", "21"}, RunOutput({"TRUE"}), 0, {}},
        RunCase{"tail_25_of_20", 20, 0, {F, "-T", "25"}, RunOutput({"TRUE"}), 0, {}},
        RunCase{"tail_largest", 20, 0, {F, "-T", "2147483647"}, RunOutput({"TRUE"}),
                0, {}},
        RunCase{"tail_cuts_partial", 3, 500, {F, "-T", "4"}, RunOutput({"TRUE"}), 0,
                Left({1, 2, 3})},
        RunCase{"tail_zero", 20, 0, {F, "-T", "0"}, RunOutput({kBadTail}), 0, {}},
        RunCase{"tail_no_number", 20, 0, {F, "-T"}, RunOutput({kBadTail}), 0, {}},
        RunCase{"tail_malformed", 20, 0, {F, "-T", "x"}, RunOutput({kBadTail}), 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(CommandLineFileTest, DirectoryIsRefused) {
  const DataDir dir(0);
  const std::string name = "2019W417.4";
  fs::create_directory(dir.Path(name));
  const ProcessResult r = dir.Run({name, "1"});
  EXPECT_EQ(r.out, kBanner + kUsage);
  EXPECT_EQ(r.err, "recdrop: 2019W417.4: to jest katalog, nie plik\n");
  EXPECT_EQ(r.exit_code, 1);
}

// A data file on a file system mounted read-only (a tmpfs in a mount
// namespace of the run's own) cannot be opened for writing.
TEST(CommandLineFileTest, AFileOnAReadOnlyMountIsRefused) {
  const DataDir dir(3);
  const std::string mount = dir.Path("ro");
  fs::create_directory(mount);
  const std::string script =
      "mount -t tmpfs none '" + mount + "' && cp '" + dir.data() + "' '" + mount +
      "/' && mount -o remount,ro '" + mount + "' || exit 99; exec '" + kRecdrop +
      "' '" + mount + "/" + kDataName + "' 1";
  const ProcessResult r = RunProcess("unshare", {"-rm", "sh", "-c", script}, dir.options,
                                     kTimeoutMs);
  if (r.exit_code == 99 || r.exit_code == 127 || r.err.find("unshare") != std::string::npos)
    GTEST_SKIP() << "no read-only mount can be made here: " << r.err;
  EXPECT_EQ(r.out, kBanner + kUsage);
  EXPECT_EQ(r.err, "recdrop: " + mount + "/" + kDataName + ": plik jest na nosniku tylko do odczytu\n");
  EXPECT_EQ(r.exit_code, 1);
}

// A name of any length opens the file it names, not the one its first 79
// characters name, and the file's line shows it whole.
TEST(CommandLineFileTest, LongNamesOpenTheFileTheyName) {
  for (const int length : {79, 80, 100, 250}) {
    SCOPED_TRACE(length);
    const DataDir dir(0);
    const std::string name(static_cast<size_t>(length), 'n');
    WriteFile(dir.Path(name), DataBytes(3));
    if (length > 79) WriteFile(dir.Path(name.substr(0, 79)), DataBytes(3));
    const ProcessResult r = dir.Run({name, "2"});
    EXPECT_EQ(r.out, Opened(name) + "Nr :2 TRUE\nKoniec usuwania\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(ContentsOf(dir.Path(name)), Left({1, 3}));
    if (length > 79) {
      EXPECT_EQ(ContentsOf(dir.Path(name.substr(0, 79))), Left({1, 2, 3}));
    }
  }
}

// A data file behind a path of 200 characters, as shares are mounted deep,
// named by the whole path.
TEST(CommandLineFileTest, AFileBehindA200CharacterPathIsRemovedFrom) {
  const DataDir dir(0);
  std::string path = dir.Path("");
  for (char folder = 'a'; path.size() + 2 + 30 + 1 + kDataName.size() <= 200; ++folder) {
    path += std::string(30, folder) + "/";
    fs::create_directory(path);
  }
  path += std::string(200 - path.size() - 1 - kDataName.size(), 'x') + "/";
  fs::create_directory(path);
  path += kDataName;
  ASSERT_EQ(path.size(), 200u);
  WriteFile(path, DataBytes(5));
  const ProcessResult r = dir.Run({path, "-Z", "2", "3"});
  EXPECT_EQ(r.out, Opened(path) + "usuwanie zakresu od 2 do 3\nTRUE\nTRUE\nKoniec usuwania\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(ContentsOf(path), Left({1, 4, 5}));
}

// The file's line names the file by the bytes of its argument, as typed:
// letters of code page 852, letters it lacks, and a name that is no UTF-8
// at all (ISO 8859-2 bytes).
TEST(CommandLineFileTest, NamesArePrintedAsGiven) {
  for (const std::string name : {
           "dane \xC5\xBC\xC3\xB3\xC5\x82\xC4\x87.3",  // "dane żółć.3"
           "z\xC4\x85" "b\xE2\x82\xAC.3",                // "ząb€.3"
           "lat\xB1.3",                                   // "latą.3" in ISO 8859-2
       }) {
    SCOPED_TRACE(name);
    const DataDir dir(0);
    WriteFile(dir.Path(name), DataBytes(3));
    const ProcessResult r = dir.Run({name, "2"});
    EXPECT_EQ(r.out, Opened(name) + "Nr :2 TRUE\nKoniec usuwania\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(ContentsOf(dir.Path(name)), Left({1, 3}));
  }
}

// The data file may not be read or written by the user who runs recdrop.
// As root the permission bits do not apply, so then recdrop runs as an
// unprivileged user (from a copy it may execute).
TEST(CommandLineFileTest, FileWithoutReadOrWritePermission) {
  const struct {
    fs::perms perms;
    bool opens;
  } cases[] = {
      {fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
       false},
      {fs::perms::owner_write | fs::perms::group_write |
           fs::perms::others_write,
       false},
      {fs::perms::none, false},
      // The same set-up with both permissions: the removal goes through.
      {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
           fs::perms::group_write | fs::perms::others_read |
           fs::perms::others_write,
       true},
  };
  for (const auto& c : cases) {
    DataDir dir(10);
    // The folder takes the journal of the removal from anyone.
    fs::permissions(dir.options.dir, fs::perms::all);
    fs::permissions(dir.data(), c.perms);
    std::string program = kRecdrop;
    if (platform::testing::IsRoot()) {
      program = dir.Path("recdrop");
      fs::copy_file(kRecdrop, program);
      dir.options.uid = platform::testing::kNobodyUid;
      dir.options.gid = platform::testing::kNobodyGid;
    }
    const ProcessResult r = dir.Run({kDataName, "1"}, program);

    fs::permissions(dir.data(), fs::perms::owner_read | fs::perms::owner_write);
    if (c.opens) {
      EXPECT_EQ(r.out, RunOutput({"Nr :1 TRUE"}));
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_EQ(dir.State(), Left(Numbers(2, 10)));
    } else {
      EXPECT_EQ(r.out, kBanner + kUsage);
      EXPECT_EQ(r.err, "recdrop: " + kDataName + ": brak dostepu do pliku\n");
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(dir.State(), Left(Numbers(1, 10)));
    }
  }
}

// ---- Other processes holding locks -----------------------------------------

// A second process holding a lock on a range of the data file.
class LockHolder {
 public:
  // length 0: the whole file; hold_ms negative: until Release.
  bool Lock(const std::string& file, int64_t offset, int64_t length,
            const char* kind, int hold_ms) {
    ProcessOptions options;
    options.input_pipe = true;
    if (!p_.Start(kLockHolder,
                  {file, std::to_string(offset), std::to_string(length), kind,
                   std::to_string(hold_ms)},
                  options)) {
      return false;
    }
    std::string line;
    return p_.ReadLine(&line, kTimeoutMs) && line == "locked";
  }
  // Lets go and ends; true when the lock was held to the end.
  bool Release() {
    p_.CloseInput();
    return p_.Wait(kTimeoutMs).exit_code == 0;
  }

 private:
  Process p_;
};

struct LockCase {
  const char* name;
  const char* kind;  // "classic" or "ofd"
  int64_t offset;
  int64_t length;
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class HeldLockTest : public ::testing::TestWithParam<LockCase> {};

// With no terminal the question whether to go on waiting cannot be shown:
// after one series of tries the removal is given up.
TEST_P(HeldLockTest, RemovalGivesUpAfterOneSeries) {
  const LockCase& c = GetParam();
  const DataDir dir(10);
  LockHolder holder;
  ASSERT_TRUE(holder.Lock(dir.data(), c.offset, c.length, c.kind, -1));

  const auto start = std::chrono::steady_clock::now();
  const ProcessResult r = dir.Run({kDataName, "1"});
  const auto took = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(r.out, RunOutput({"Nr :1 FALSE"}));
  // The question nobody could see is told on standard error.
  EXPECT_EQ(r.err, "2019W417.3, nr 1\n" + shown::Utf8Lines(shown::QuestionLines()) +
                       shown::DeclinedNote() + "\n");
  EXPECT_EQ(r.exit_code, 0);
  // 30 tries 50 ms apart.
  EXPECT_GE(took, std::chrono::milliseconds(29 * 50));
  EXPECT_EQ(dir.State(), Left(Numbers(1, 10)));
  EXPECT_TRUE(holder.Release());
}

INSTANTIATE_TEST_SUITE_P(
    Locks, HeldLockTest,
    ::testing::Values(LockCase{"classic_whole_file", "classic", 0, 0},
                      LockCase{"classic_one_record", "classic", 4 * kRecordSize,
                               kRecordSize},
                      LockCase{"ofd_whole_file", "ofd", 0, 0},
                      LockCase{"ofd_last_byte_of_range", "ofd", 2147483646, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LockTest, LockReleasedDuringTheTriesLetsRemovalThrough) {
  const DataDir dir(10);
  LockHolder holder;
  ASSERT_TRUE(holder.Lock(dir.data(), 0, 0, "classic", 500));

  const ProcessResult r = dir.Run({kDataName, "1", "2"});

  EXPECT_EQ(r.out, RunOutput({"Nr :1 TRUE", "Nr :2 TRUE"}));
  EXPECT_EQ(dir.State(), Left(Numbers(3, 10)));
  EXPECT_TRUE(holder.Release());
}

// The tail is cut under the whole-file lock a removal takes: while another
// process holds the file, the cut waits one series of tries and, with no
// terminal to ask on, gives up; once the other lets go within the series,
// the cut is made.
TEST(LockTest, TailWaitsForTheWholeFileLock) {
  {
    const DataDir dir(10);
    LockHolder holder;
    ASSERT_TRUE(holder.Lock(dir.data(), 0, 0, "classic", -1));
    const ProcessResult r = dir.Run({kDataName, "-T", "5"});
    EXPECT_EQ(r.out, RunOutput({"FALSE"}));
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(dir.State(), Left(Numbers(1, 10)));
    EXPECT_TRUE(holder.Release());
  }
  {
    const DataDir dir(10);
    LockHolder holder;
    ASSERT_TRUE(holder.Lock(dir.data(), 0, 0, "ofd", 300));
    const ProcessResult r = dir.Run({kDataName, "-T", "5"});
    EXPECT_EQ(r.out, RunOutput({"TRUE"}));
    EXPECT_EQ(dir.State(), Left(Numbers(1, 4)));
    EXPECT_TRUE(holder.Release());
  }
}

// The whole-file lock keeps the removals of processes started together
// apart: each takes the first record that is there when its turn comes.
TEST(LockTest, EightProcessesAtOnceEachRemoveOneRecord) {
  constexpr int kProcesses = 8;
  constexpr int kRecords = 400;
  const DataDir dir(kRecords);
  std::vector<std::unique_ptr<Process>> runs;
  for (int i = 0; i < kProcesses; ++i) {
    runs.push_back(std::make_unique<Process>());
    ASSERT_TRUE(runs.back()->Start(kRecdrop, {kDataName, "1"}, dir.options));
  }
  for (auto& p : runs) {
    const ProcessResult r = p->Wait(kTimeoutMs);
    EXPECT_EQ(r.out, RunOutput({"Nr :1 TRUE"}));
    EXPECT_EQ(r.exit_code, 0);
  }
  EXPECT_EQ(dir.State(), Left(Numbers(kProcesses + 1, kRecords)));
}

// ---- Interruptions ------------------------------------------------------------

// Ctrl+C while the records move: the removal finishes first, so the file is
// either as it was or without its first record, never in between (one
// record twice, the file not cut).
TEST(InterruptTest, CtrlCDuringTheMovesLeavesTheFileWhole) {
  constexpr int kRecords = 100000;
  const DataDir dir(kRecords);
  for (const int after_ms : {20, 60, 120}) {
    Process run;
    ASSERT_TRUE(run.Start(kRecdrop, {kDataName, "1"}, dir.options));
    std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
    run.Interrupt();
    const ProcessResult r = run.Wait(kTimeoutMs);
    EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 128 + 2) << r.exit_code;
    const Contents now = dir.State();
    const int removed = kRecords - static_cast<int>(now.records.size());
    ASSERT_TRUE(removed == 0 || removed == 1) << "after " << after_ms << " ms";
    EXPECT_TRUE(now == Left(Numbers(1 + removed, kRecords)))
        << "after " << after_ms << " ms: " << removed << " removed";
    // The next round removes the record that is now first.
    if (removed == 1) WriteFile(dir.data(), DataBytes(kRecords, 0));
  }
}

}  // namespace
