#include "app/reasons.h"

#include "platform/cp852.h"
#include "recfile/port.h"
#include "screen/console_text.h"

std::string OpenRefusalReason(int code, platform::EntryKind kind) {
  switch (code) {
    case platform::kErrFileNotFound:
      return "nie ma takiego pliku";
    case platform::kErrPathNotFound:
      return "nie ma takiej sciezki";
    case platform::kErrAccessDenied:
      if (kind == platform::EntryKind::kDirectory)
        return "to jest katalog, nie plik";
      return "brak dostepu do pliku";
    case platform::kErrSharingViolation:
      return "plik jest zajety przez inny program";
    case platform::kErrLockViolation:
      return "plik jest zablokowany przez inny program";
    case platform::kErrWriteProtect:
      return "plik jest na nosniku tylko do odczytu";
    case platform::kErrNameTooLong:
      return "za dluga nazwa pliku";
    case platform::kErrTooManyOpenFiles:
      return "za duzo otwartych plikow";
    default:
      return "nie mozna otworzyc pliku (kod " + std::to_string(code) + ")";
  }
}

void ReportRefusal(std::string_view name, std::string_view reason) {
  std::string line = "recdrop: ";
  line += name;
  line += ": ";
  line += platform::Cp852ToUtf8(reason);
  line += '\n';
  platform::CurrentConsole().WriteErrorLine(line);
}

std::string ShownName(std::string_view full) {
  std::string dir;
  if (platform::CurrentVfs().CurrentDir(&dir) == platform::kOk && !dir.empty() &&
      full.size() > dir.size() + 1 && full.substr(0, dir.size()) == dir &&
      platform::IsPathSeparator(full[dir.size()]))
    full.remove_prefix(dir.size() + 1);
  return platform::HostToCp852(full);
}

std::string CauseWords(int code) {
  std::string words;
  switch (code) {
    case platform::kErrDiskFull:
      words = "brak miejsca na dysku";
      break;
    case platform::kErrAccessDenied:
      words = "brak uprawnien";
      break;
    case platform::kErrNameTooLong:
      words = "za dluga nazwa";
      break;
    case platform::kErrFileExists:
      words = "cos juz jest pod ta nazwa";
      break;
    case platform::kErrWriteProtect:
      words = "nosnik tylko do odczytu";
      break;
    case platform::kErrPathNotFound:
      words = "nie ma takiej sciezki";
      break;
    case platform::kErrWriteFault:
      words = "blad zapisu";
      break;
    case platform::kErrReadFault:
      words = "blad odczytu";
      break;
    case platform::kErrSharingViolation:
    case platform::kErrLockViolation:
      words = "plik zajety przez inny program";
      break;
    default:
      words = "blad";
      break;
  }
  return words + ", kod " + std::to_string(code);
}

std::string PassRefusalReason(const RemovalOutcome& outcome, std::string_view journal,
                              std::string_view log) {
  using Refusal = RemovalOutcome::Refusal;
  switch (outcome.refusal) {
    case Refusal::kNameGone:
      return "BLAD : plik usunieto lub przeniesiono w czasie oczekiwania, nic "
             "nie zmieniono";
    case Refusal::kNameUnchecked:
      return "BLAD : nie mozna sprawdzic, czy plik jest nadal pod ta nazwa, "
             "nic nie zmieniono";
    case Refusal::kNotReopened:
      return "BLAD : plik podmieniono w czasie oczekiwania i nie mozna "
             "otworzyc nowego, nic nie zmieniono";
    case Refusal::kTooManyRecords:
      return "BLAD : plik ma ponad 2147483647 rekordow, nic nie zmieniono";
    case Refusal::kNoJournal:
      return "BLAD : nie mozna zalozyc dziennika usuwania " + ShownName(journal) +
             " (" + CauseWords(outcome.cause) + "), nic nie zmieniono";
    case Refusal::kNoLog:
      return "BLAD : nie mozna zapisac usuwanych rekordow w rejestrze usuniec " + ShownName(log) +
             " (" + CauseWords(outcome.cause) + "), nic nie zmieniono";
    case Refusal::kSeveralNames:
      return "BLAD : plik ma kilka nazw (dowiazan), a dziennik usuwania przy jednej nie "
             "bylby widoczny przy innych, nic nie zmieniono. Pozostaw plikowi jedna nazwe !";
    case Refusal::kNone:
      break;
  }
  return {};
}

void ReportLine(std::string_view cp852) {
  if (CurrentPort().Watched()) {
    ConsoleWriteLn(cp852);
    return;
  }
  std::string line = platform::Cp852ToUtf8(cp852);
  line += '\n';
  platform::CurrentConsole().WriteReport(line);
}
