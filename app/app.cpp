#include "app/app.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/number.h"
#include "app/startup.h"
#include "platform/platform.h"
#include "recfile/recfile.h"
#include "screen/console_text.h"

namespace {

constexpr uint16_t kRecordSize = 1024;
// A listed number is read from at most this many characters.
constexpr size_t kListArgMax = 10;

constexpr int kExitDone = 0;
constexpr int kExitUsage = 1;
// A removal failed after it had changed the file.
constexpr int kExitDamaged = 3;

constexpr std::string_view kBanner =
    "Program do usuwania uszkodzonych rekordow z danych zapisow do QL417";

// Continues the sentence of the banner; one entry per line.
// clang-format off
constexpr std::string_view kUsage[] = {
    "kt\xA2rych nie mozna skreslic z poziomu programu tj.program przy pr\xA2" "bie",  // których, próbie
    "odczytania tych rekor\xA2w wysypuje sie, np. po padzie Twardziela czy FD.",  // rekorów
    "Nalezy takie rekody znalesc i zapisac na kartce ich numery.",
    "Wywolanie:",
    " recdrop[.exe] rrrrW417.mm  Nr1 Nr2 Nr3 ...",
    " recdrop[.exe] rrrrW417.mm  -T Nr",
    " recdrop[.exe] rrrrW417.mm  -Z NrOd NrDo",
    " rrrrW417.mm - nazwa pliku z danymi KPR od wersji QL417",
    "               np 2019W417.3 dla marca 2019",
    " Nr1   - numery rekordow do usuniecia w porzadku narastajacym !",
    "         np. 3 7 9 96 103",
    " lub ",
    " -T Nr - usuwa wszystkie zapisy od N wlacznie",
    "         np. -T 13 usunie rekord 13 i wszytkie za nim",
    " -Z   - usuwa wszystkie zapisy od NrOD do NrDo wlacznie",
    "UWAGA !",
    "Program usuwa dane BEZPOWROTNIE, WYMAZUJAC JE Z DYSKU !",
    "Zalecia sie przed uruchomieniem tego programu zapisac/zarchiwizowac",
    "dane w tym pliku np.poleceniem copy rrrrW417.mm InnaNazwa",
    "w przytoczonym przykladzie     copy 2019W417.3  2019W417.X3",
    "W\xA2wczas, po nieudanej operacji usuwania czy zniszczenia pliku",  // Wówczas
    "mozna go odtworzyc poleceniem odwrotnym tj.",
    "copy InnaNazwa rrrrW417.mm dla naszego przykladu copy 2019W417.X3 2019W417.3",
};
// clang-format on

// The one data file of the run.
RecordFile DataFile;
// How the removals of a list or a range are made.
RemovalMode Mode = RemovalMode::kOnePass;

// The command line; a missing argument reads as an empty one.
class Arguments {
 public:
  Arguments(int argc, char** argv) : argc_(argc), argv_(argv) {}

  // As the host gives it.
  std::string_view Raw(int i) const {
    return i < argc_ && argv_[i] != nullptr ? argv_[i] : "";
  }
  // As a text of the program (code page 852).
  std::string Text(int i) const { return platform::HostToCp852(Raw(i)); }

 private:
  int argc_;
  char** argv_;
};

void PrintUsage() {
  for (std::string_view line : kUsage) ConsoleWriteLn(line);
}

int ShowUsage() {
  PrintUsage();
  return kExitUsage;
}

std::string_view ResultWord(bool ok) { return ok ? "TRUE" : "FALSE"; }

std::string Number(int64_t n) { return std::to_string(n); }

// The line after a removal that stopped once it had changed the file. The
// records are named by their numbers before the run: a record that stands
// at position p now had number p + 1 + the records removed before.
std::string DamageLine(const std::vector<int32_t>& twice, int32_t removed) {
  std::string numbers;
  for (size_t i = 0; i < twice.size();) {
    size_t j = i;
    while (j + 1 < twice.size() && twice[j + 1] == twice[j] + 1) ++j;
    const int64_t first = int64_t{twice[i]} + 1 + removed;
    const int64_t last = int64_t{twice[j]} + 1 + removed;
    if (!numbers.empty()) numbers += ", ";
    numbers += Number(first);
    if (last != first) {
      numbers += '-';
      numbers += Number(last);
    }
    i = j + 1;
  }
  std::string line = "BLAD : usuwanie przerwane, w pliku sa podwojone rekordy nr ";
  line += numbers;
  line += ". Odtworz plik z kopii !";
  return line;
}

// How the removals of a form ended.
enum class Removals {
  kDone,     // as the results say; the run ends normally
  kDamaged,  // a removal stopped after it changed the file: no more of them
};

// Prints the damage line when the outcome left records twice.
Removals Checked(const RemovalOutcome& outcome, int32_t removed) {
  if (outcome.twice.empty()) return Removals::kDone;
  ConsoleWriteLn(DamageLine(outcome.twice, removed));
  return Removals::kDamaged;
}

// The repetitions of a range at one position. In one pass: planned as one
// run of positions; a removal that changed nothing (the lock declined, the
// first move failed) is FALSE for the first repetition, and the others are
// planned again. Refused positions go one at a time, each with its report.
Removals RemoveRepeated(int32_t position, int64_t repeats) {
  int32_t removed = 0;
  for (int64_t done = 0; done < repeats;) {
    // A Ctrl+C held over the removal takes effect after its result words.
    const platform::KeepInterruptsHeld keep;
    RemovalOutcome outcome;
    if (Mode == RemovalMode::kOneAtATime || position < 0) {
      const bool ok = DataFile.RemoveRecord(position, &outcome);
      ConsoleWriteLn(ResultWord(ok));
      if (Checked(outcome, removed) == Removals::kDamaged)
        return Removals::kDamaged;
      if (ok) ++removed;
      ++done;
      continue;
    }
    DataFile.RemoveRecords({RemovalRun{position, repeats - done}}, &outcome);
    if (!outcome.complete && outcome.twice.empty()) {
      ConsoleWriteLn(ResultWord(false));
      ++done;
      continue;
    }
    for (int64_t i = 0; i < repeats - done; ++i)
      ConsoleWriteLn(ResultWord(i < outcome.gone));
    return Checked(outcome, removed);
  }
  return Removals::kDone;
}

// Removes records NrOd to NrDo; false when the bounds are malformed or
// reversed (nothing is removed then).
bool RemoveRange(const Arguments& args, Removals* result) {
  int32_t from = 0;
  int32_t to = 0;
  if (!ReadNumber(args.Text(3), &from) || !ReadNumber(args.Text(4), &to) ||
      from > to) {
    return false;
  }
  ConsoleWriteLn("usuwanie zakresu od " + Number(from) + " do " + Number(to));
  // Each removal takes the record that now stands at NrOd's place. The
  // place before the smallest number lies below the 32-bit range; it is
  // refused like every other negative position.
  const int32_t position = from > INT32_MIN ? from - 1 : INT32_MIN;
  *result = RemoveRepeated(position, int64_t{to} - from + 1);
  return true;
}

// Cuts the file before record Nr, under the whole-file lock a removal takes.
void CutTail(const Arguments& args) {
  int32_t nr = 0;
  if (!ReadNumber(args.Text(3), &nr) || nr < 1) {
    ConsoleWriteLn("Niepoprawny numer rekordu");
    return;
  }
  if (!DataFile.LockAllWaiting(WaitAsk)) {
    ConsoleWriteLn(ResultWord(false));
    return;
  }
  if (!DataFile.SeekRecord(nr - 1)) {
    DataFile.UnlockAllIfLocked();
    ConsoleWriteLn("Blad ustawienia rekordu " + Number(nr));
    return;
  }
  const platform::KeepInterruptsHeld keep;
  const bool ok = DataFile.TruncateHere();
  DataFile.UnlockAllIfLocked();
  ConsoleWriteLn(ResultWord(ok));
}

// The numbers of a list, up to its end or its first error, and the error
// line (empty at a plain end), to be printed after the removals.
struct ListNumbers {
  std::vector<int32_t> numbers;
  std::string error_line;
};

ListNumbers ReadList(const Arguments& args) {
  ListNumbers list;
  int32_t last = 0;
  for (int index = 2;; ++index) {
    const std::string text = args.Text(index);
    if (text.empty()) return list;
    int32_t nr = 0;
    if (text.size() > kListArgMax || !ReadNumber(text, &nr)) {
      list.error_line = "BLAD : niepoprawny numer " + text.substr(0, kListArgMax);
      return list;
    }
    if (nr <= last) {
      list.error_line = "BLAD : Numery musza byc narastajaco !";
      return list;
    }
    list.numbers.push_back(nr);
    last = nr;
  }
}

void WriteNr(int32_t nr) { ConsoleWrite("Nr :" + Number(nr) + " "); }

// Removes the listed records, numbers strictly ascending; the first error
// ends the list. Every record removed before a listed one stood in front of
// it. In one pass the numbers are planned together; a removal that changed
// nothing (the lock declined, the first move failed) is FALSE for the
// first of them, and the others are planned again.
Removals RemoveList(const Arguments& args) {
  const ListNumbers list = ReadList(args);
  const std::vector<int32_t>& numbers = list.numbers;
  int32_t removed = 0;
  for (size_t next = 0; next < numbers.size();) {
    WriteNr(numbers[next]);
    // A Ctrl+C held over the removal takes effect after its result words.
    const platform::KeepInterruptsHeld keep;
    RemovalOutcome outcome;
    if (Mode == RemovalMode::kOneAtATime) {
      const bool ok =
          DataFile.RemoveRecord(numbers[next] - 1 - removed, &outcome);
      ConsoleWriteLn(ResultWord(ok));
      if (Checked(outcome, removed) == Removals::kDamaged)
        return Removals::kDamaged;
      if (ok) ++removed;
      ++next;
      continue;
    }
    std::vector<RemovalRun> runs;
    for (size_t i = next; i < numbers.size(); ++i)
      runs.push_back(RemovalRun{numbers[i] - 1 - removed, 1});
    DataFile.RemoveRecords(runs, &outcome);
    if (!outcome.complete && outcome.twice.empty()) {
      ConsoleWriteLn(ResultWord(false));
      ++next;
      continue;
    }
    for (size_t i = next; i < numbers.size(); ++i) {
      if (i > next) WriteNr(numbers[i]);
      ConsoleWriteLn(ResultWord(static_cast<int64_t>(i - next) < outcome.gone));
    }
    if (Checked(outcome, removed) == Removals::kDamaged)
      return Removals::kDamaged;
    break;
  }
  if (!list.error_line.empty()) ConsoleWriteLn(list.error_line);
  return Removals::kDone;
}

bool IsSwitch(std::string_view arg, char upper, char lower) {
  return arg.size() == 2 && arg[0] == '-' &&
         (arg[1] == upper || arg[1] == lower);
}

}  // namespace

int RunRecdrop(int argc, char** argv) {
  platform::InstallHostBackends();
  // The arguments as the host's own command line gives them (UTF-8).
  std::vector<std::string> args = platform::CommandLine(argc, argv);
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  return RunFrontEnd(static_cast<int>(args.size()), pointers.data(),
                     RemovalMode::kOnePass);
}

int RunFrontEnd(int argc, char** argv, RemovalMode mode,
                void (*after_start_up)()) {
  Mode = mode;
  // A run before this one in the same process (a test's) may have ended
  // with the usage text and left its file open.
  if (DataFile.isOpen) DataFile.Close();
  StartUp(argc > 0 ? argv[0] : nullptr);
  if (after_start_up != nullptr) after_start_up();

  const Arguments args(argc, argv);
  // Each only as the sole argument: with more after it, it is a file name.
  const bool alone = argc == 2;
  if (alone && args.Raw(1) == "--version") {
    ConsoleWriteLn("recdrop " RD_VERSION);
    return kExitDone;
  }
  // The usage text continues the banner's sentence, so --help shows both.
  ConsoleWriteLn(kBanner);
  if (alone && args.Raw(1) == "--help") {
    PrintUsage();
    return kExitDone;
  }
  if (args.Raw(2).empty() || args.Raw(1).find('?') != std::string_view::npos) {
    return ShowUsage();
  }
  DataFile.Init(args.Raw(1), kRecordSize);
  if (!DataFile.Open()) return ShowUsage();
  ConsoleWriteLn("Usuwanie danych z pliku " + args.Text(1));

  const std::string_view form = args.Raw(2);
  Removals removals = Removals::kDone;
  if (IsSwitch(form, 'Z', 'z')) {
    if (!RemoveRange(args, &removals)) return ShowUsage();
  } else if (IsSwitch(form, 'T', 't')) {
    CutTail(args);
  } else {
    removals = RemoveList(args);
  }

  DataFile.Finish();
  ConsoleWriteLn("Koniec usuwania");
  return removals == Removals::kDamaged ? kExitDamaged : kExitDone;
}
