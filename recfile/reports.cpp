#include "recfile/reports.h"

#include "platform/platform.h"
#include "recfile/port.h"
#include "recfile/recfile.h"

// Lines are separated by 0x0D; a line starting with 0x03 is centred.

void CriticalReport(const RecordFile& f) {
  // "Błąd krytyczny" / "FileSize(name)" / "IoResult #code" / "DosError #code"
  ShortStr text("\x03" "B\x88\xA5" "d krytyczny\r\x03" "FileSize(");
  text.Append(f.fileName.View());
  text.Append(")\r\x03IoResult #");
  text.Append(IntStr(f.lastError).View());
  text.Append("\r\x03" "DosError #");
  text.Append(IntStr(DirSearchError).View());
  CurrentPort().ShowError(text);
  platform::Exit(platform::kExitCritical);
}

void RefusalReport(int32_t position) {
  // "Próba usunięcia rekordu #p"
  CurrentPort().ShowError(ShortStr("\x03Pr\xA2" "ba usuni\xA9" "cia rekordu #") +
           IntStr(position).View());
}
