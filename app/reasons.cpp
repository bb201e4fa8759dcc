#include "app/reasons.h"

std::string OpenRefusalReason(int code, platform::EntryKind kind) {
  switch (code) {
    case platform::kErrFileNotFound:
      return "BLAD : nie ma takiego pliku";
    case platform::kErrPathNotFound:
      return "BLAD : nie ma takiej sciezki";
    case platform::kErrAccessDenied:
      if (kind == platform::EntryKind::kDirectory)
        return "BLAD : to jest katalog, nie plik";
      return "BLAD : brak dostepu do pliku";
    case platform::kErrSharingViolation:
      return "BLAD : plik jest zajety przez inny program";
    case platform::kErrLockViolation:
      return "BLAD : plik jest zablokowany przez inny program";
    case platform::kErrWriteProtect:
      return "BLAD : plik jest na nosniku tylko do odczytu";
    case platform::kErrNameTooLong:
      return "BLAD : za dluga nazwa pliku";
    case platform::kErrTooManyOpenFiles:
      return "BLAD : za duzo otwartych plikow";
    default:
      return "BLAD : nie mozna otworzyc pliku (kod " + std::to_string(code) + ")";
  }
}
