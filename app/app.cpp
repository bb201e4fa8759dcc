#include "app/app.h"

#include <cstdint>
#include <string>
#include <string_view>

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

// Removes records NrOd to NrDo; false when the bounds are malformed or
// reversed (nothing is removed then).
bool RemoveRange(const Arguments& args) {
  int32_t from = 0;
  int32_t to = 0;
  if (!ReadNumber(args.Text(3), &from) || !ReadNumber(args.Text(4), &to) ||
      from > to) {
    return false;
  }
  ConsoleWriteLn("usuwanie zakresu od " + std::to_string(from) + " do " +
                 std::to_string(to));
  // Each removal takes the record that now stands at NrOd's place. The
  // place before the smallest number lies below the 32-bit range; it is
  // refused like every other negative position.
  const int32_t position = from > INT32_MIN ? from - 1 : INT32_MIN;
  const int64_t repeats = int64_t{to} - from + 1;
  for (int64_t i = 0; i < repeats; ++i) {
    ConsoleWriteLn(ResultWord(DataFile.RemoveRecord(position)));
  }
  return true;
}

// Cuts the file before record Nr.
void CutTail(const Arguments& args) {
  int32_t nr = 0;
  if (!ReadNumber(args.Text(3), &nr) || nr < 1) {
    ConsoleWriteLn("Niepoprawny numer rekordu");
    return;
  }
  if (!DataFile.SeekRecord(nr - 1)) {
    ConsoleWriteLn("Blad ustawienia rekordu " + std::to_string(nr));
    return;
  }
  ConsoleWriteLn(ResultWord(DataFile.TruncateHere()));
}

// Removes the listed records, numbers strictly ascending; the first error
// ends the list.
void RemoveList(const Arguments& args) {
  int32_t last = 0;
  int32_t removed = 0;
  for (int index = 2;; ++index) {
    const std::string text = args.Text(index);
    if (text.empty()) return;
    int32_t nr = 0;
    if (text.size() > kListArgMax || !ReadNumber(text, &nr)) {
      ConsoleWriteLn("BLAD : niepoprawny numer " + text.substr(0, kListArgMax));
      return;
    }
    if (nr <= last) {
      ConsoleWriteLn("BLAD : Numery musza byc narastajaco !");
      return;
    }
    ConsoleWrite("Nr :" + std::to_string(nr) + " ");
    last = nr;
    // Every record removed before this one stood in front of it.
    const bool ok = DataFile.RemoveRecord(nr - 1 - removed);
    ConsoleWriteLn(ResultWord(ok));
    if (ok) ++removed;
  }
}

bool IsSwitch(std::string_view arg, char upper, char lower) {
  return arg.size() == 2 && arg[0] == '-' &&
         (arg[1] == upper || arg[1] == lower);
}

}  // namespace

int RunRecdrop(int argc, char** argv) {
  platform::InstallHostBackends();
  return RunFrontEnd(argc, argv, RemovalMode::kOnePass);
}

int RunFrontEnd(int argc, char** argv, RemovalMode mode) {
  Mode = mode;
  // A run before this one in the same process (a test's) may have ended
  // with the usage text and left its file open.
  if (DataFile.isOpen) DataFile.Close();
  StartUp(argc > 0 ? argv[0] : nullptr);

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
  if (IsSwitch(form, 'Z', 'z')) {
    if (!RemoveRange(args)) return ShowUsage();
  } else if (IsSwitch(form, 'T', 't')) {
    CutTail(args);
  } else {
    RemoveList(args);
  }

  DataFile.Finish();
  ConsoleWriteLn("Koniec usuwania");
  return kExitDone;
}
