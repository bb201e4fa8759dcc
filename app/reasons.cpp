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

std::string_view PassRefusalReason(RemovalOutcome::Refusal refusal) {
  using Refusal = RemovalOutcome::Refusal;
  switch (refusal) {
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
