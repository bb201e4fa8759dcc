/*
 * Puts together the two failure messages from fixed words and numbers and shows them through the
 * engine's port; the first then ends the program, the second returns to its caller.
 */
#include "recfile/reports.h"

#include "platform/platform.h"
#include "recfile/port.h"
#include "recfile/recfile.h"
#include "recfile/words.h"

// Lines are separated by 0x0D; a line starting with 0x03 is centred.

void CriticalReport(const RecordFile& f) {
  ShortStr text(words::kCriticalTitle);
  text.Append(words::kCriticalName);
  text.Append(f.fileName.View());
  text.Append(words::kCriticalNameEnd);
  text.Append(words::kCriticalCode);
  text.Append(IntStr(f.lastError).View());
  text.Append(words::kCriticalSearchCode);
  text.Append(IntStr(DirSearchError).View());
  CurrentPort().ShowError(text);
  // Must not return, since the function is declared noreturn.
  platform::Exit(platform::kExitCritical);
}

void RefusalReport(int32_t position) {
  CurrentPort().ShowError(ShortStr(words::kNegativeRefusal) + IntStr(position).View());
}
