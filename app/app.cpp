#include "app/app.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/looking.h"
#include "app/ports.h"
#include "app/reasons.h"
#include "app/startup.h"
#include "platform/platform.h"
#include "recfile/port.h"
#include "screen/console_text.h"

namespace {

constexpr uint16_t kRecordSize = 1024;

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

int ShowUsage() {
  for (std::string_view line : kUsage) ConsoleWriteLn(line);
  return platform::kExitUsage;
}

// The usage text for a file alone: it says, on standard error, when the
// file has a pass to finish.
int ShowUsageFor(const Plan& plan) {
  const int code = ShowUsage();
  if (!plan.file.empty() && HasJournal(plan.file)) {
    const std::string line = "Usuwanie rekordow z pliku " + platform::HostToCp852(plan.file) +
                             " przerwano; dokonczy je nastepne uruchomienie programu z tym "
                             "plikiem (samo dokonczenie: -T 99999999).\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  }
  return code;
}

std::string Number(int64_t n) { return std::to_string(n); }

// The usage text, then why the data file could not be opened, last.
int RefuseToOpen(const RecordFile& file, std::string_view name) {
  platform::EntryKind kind = platform::EntryKind::kNone;
  if (file.lastError == platform::kErrAccessDenied)
    platform::CurrentVfs().Stat(name, &kind);
  const int code = ShowUsage();
  ReportRefusal(name, OpenRefusalReason(file.lastError, kind));
  return code;
}

bool AnswersAtOnce(const Plan& plan) {
  return plan.form == Form::kHelp || plan.form == Form::kVersion;
}

// --help and --version: their lines in one plain write to standard output,
// as a line tool answers them, with the user's screen left as it is. The
// usage text continues the banner's sentence, so --help shows both.
int AnswerAtOnce(const Plan& plan) {
  std::string text;
  if (plan.form == Form::kVersion) {
    text = "recdrop " RD_VERSION "\n";
  } else {
    text.append(kBanner).append("\n");
    for (std::string_view line : kUsage) text.append(line).append("\n");
    for (std::string_view line : MoreHelpLines()) text.append(line).append("\n");
  }
  return platform::WriteLinesAtOnce(text);
}

// Cuts the file before record Nr, under the whole-file lock a removal takes.
Removals CutTail(FrontEndRun& run) {
  const Plan& plan = run.plan;
  if (!plan.error_line.empty()) {
    ConsoleWriteLn(plan.error_line);
    ++run.not_removed;
    return Removals::kDone;
  }
  if (!run.file.SeekRecord(plan.tail - 1)) {
    ConsoleWriteLn("Blad ustawienia rekordu " + Number(plan.tail));
    ++run.not_removed;
    return Removals::kDone;
  }
  AskAbout(plan.file, RecordsAsked(plan, 0));
  const platform::KeepInterruptsHeld keep;
  return RemoveTailAndSay(run);
}

}  // namespace

int RunRecdrop(int argc, char** argv) {
  // The arguments as the host's own command line gives them (UTF-8).
  const Plan plan = ParseArguments(platform::CommandLine(argc, argv));
  if (AnswersAtOnce(plan)) return AnswerAtOnce(plan);
  platform::InstallHostBackends();
  SetPort(&ConsolePort());
  return RunFrontEnd(plan);
}

std::optional<int> BeginRun(FrontEndRun& run) {
  const Plan& plan = run.plan;
  if (AnswersAtOnce(plan)) return AnswerAtOnce(plan);
  StartUp(plan.program.c_str());
  WaitForLocks(plan.wait_minutes);
  AskAbout(plan.file, "");
  ConsoleWriteLn(kBanner);
  if (plan.form == Form::kUsage) {
    const int code = ShowUsageFor(plan);
    if (!plan.option_error.empty()) ReportRefusal(plan.bad_option, plan.option_error);
    return code;
  }
  RecordFile& file = run.file;
  file.Init(plan.file, kRecordSize);
  if (!file.Open()) return RefuseToOpen(file, plan.file);
  // The name exactly as it was typed, where the lines go out as a stream.
  ConsoleWriteLnAsGiven("Usuwanie danych z pliku ", plan.file);
  const InterruptedPass found = FinishInterruptedPass(file);
  if (found.kind != InterruptedPass::kNone) ConsoleWriteLn(InterruptedPassLine(found));
  if (found.kind == InterruptedPass::kCompleted) {
    // A run that finishes a removal does nothing else: the numbers it was
    // asked may name other records now.
    const std::string after = AfterFinishingLine(found, plan, file.RecordCount());
    if (!after.empty()) ConsoleWriteLn(after);
    return EndRun(run, Removals::kFinishedOnly);
  }
  if (found.kind != InterruptedPass::kNone && found.kind != InterruptedPass::kAsBefore)
    return EndRun(run, Removals::kDamaged);
  if (plan.form == Form::kBadRange) return ShowUsage();
  if (plan.form == Form::kRange)
    ConsoleWriteLn("usuwanie zakresu od " + Number(plan.from) + " do " + Number(plan.to));
  return std::nullopt;
}

namespace {

// Why a journal cannot be read, in the user's words.
std::string UnreadableWords(const InterruptedPass& found) {
  switch (found.why) {
    case InterruptedPass::kNotAFile:
      return "to nie jest zwykly plik";
    case InterruptedPass::kCannotOpen:
      return "nie mozna go otworzyc: " + CauseWords(found.code);
    case InterruptedPass::kCannotRead:
      return CauseWords(found.code);
    case InterruptedPass::kTooLarge:
      return "jest za duzy jak na ten plik";
    case InterruptedPass::kEmpty:
      return "jest pusty lub niepelny";
    case InterruptedPass::kOtherVersion:
      return "jest z innej wersji programu";
    case InterruptedPass::kDamaged:
      break;
  }
  return "jest uszkodzony";
}

}  // namespace

std::string InterruptedPassLine(const InterruptedPass& found) {
  const std::string removed = RecordNumbers(found.removed);
  const std::string journal = ShownName(found.journal);
  std::string twice;
  if (!found.twice.empty())
    twice = "; moga byc podwojone rekordy nr " + RecordNumbers(found.twice);
  switch (found.kind) {
    case InterruptedPass::kCompleted:
      return "Dokonczono przerwane usuwanie rekordow nr " + removed;
    case InterruptedPass::kAsBefore:
      return "Przerwane usuwanie rekordow" + (removed.empty() ? "" : " nr " + removed) +
             " nie zmienilo pliku (albo plik odtworzono z kopii): usunieto dziennik " + journal +
             ", plik bez zmian";
    case InterruptedPass::kBusy:
      return "BLAD : plik jest zablokowany przez inne stanowisko, moze trwa tam usuwanie "
             "rekordow; nic nie zmieniono. Sprobuj ponownie, gdy sie skonczy !";
    case InterruptedPass::kStopped:
      return "BLAD : nie dokonczono przerwanego usuwania rekordow nr " + removed +
             ", blad odczytu lub zapisu pliku" +
             (found.code != 0 ? " (" + CauseWords(found.code) + ")" : std::string()) + twice +
             ". Dokonczy je nastepne uruchomienie programu !";
    case InterruptedPass::kUnreadable:
      return "BLAD : dziennika " + journal + " nie mozna odczytac (" + UnreadableWords(found) +
             "), plik nie zostal zmieniony, ale moze miec podwojone rekordy. Sprawdz plik "
             "(lub odtworz go z kopii) i usun dziennik !";
    default:
      return "BLAD : dziennik " + journal +
             " nie zgadza sie z plikiem, plik nie zostal zmieniony" + twice +
             ". Odtworz plik z kopii i usun dziennik !";
  }
}

std::string AfterFinishingLine(const InterruptedPass& found, const Plan& plan,
                               int32_t records) {
  // A tail past the end of the file, or no removal at all: finishing was
  // all that was asked.
  if (plan.form == Form::kTail && plan.error_line.empty() && plan.tail > records) return {};
  if (RequestOf(plan) == found.request && found.request.form != RemovalRequest::kOther)
    return "To usuwanie jest juz wykonane w calosci; nie powtarzaj go, bo numery wskazuja "
           "teraz inne rekordy !";
  return "Nie wykonano usuwania z tego wywolania: po dokonczeniu numery moga wskazywac inne "
         "rekordy. Sprawdz plik i wywolaj program ponownie !";
}

int EndRun(FrontEndRun& run, Removals removals) {
  RecordFile& file = run.file;
  // A close that fails after a change (a share's client tells of a write
  // it could not make there) leaves in doubt what the file holds.
  if (!file.Finish() && !file.isOpen && file.changed &&
      removals != Removals::kDamaged) {
    ConsoleWriteLn(CloseFailedLine());
    removals = Removals::kDamaged;
  }
  ConsoleWriteLn("Koniec usuwania");
  switch (removals) {
    case Removals::kDamaged:
      return platform::kExitDamaged;
    case Removals::kFinishedOnly:
      return platform::kExitFinishedOnly;
    case Removals::kDone:
      break;
  }
  return run.plan.strict && run.not_removed > 0 ? platform::kExitNotAllRemoved
                                                : platform::kExitDone;
}

void GreetForLooking(const Plan& plan) {
  StartUp(plan.program.c_str());
  ConsoleWriteLn(kBanner);
}

int UsageForUnopened(const FrontEndRun& run) { return RefuseToOpen(run.file, run.plan.file); }

int RunFrontEnd(const Plan& plan) {
  FrontEndRun run(plan);
  if (LooksOnly(plan)) return RunLooking(run);
  if (const std::optional<int> ended = BeginRun(run)) return *ended;
  const Removals removals = plan.form == Form::kTail ? CutTail(run) : RemoveAsPlanned(run);
  return EndRun(run, removals);
}
