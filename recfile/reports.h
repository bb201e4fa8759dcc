// The two failures of the record file that are shown to the user, as
// error reports of the engine's port (the error message box).
#pragma once

#include <cstdint>

class RecordFile;

// The record count of the file cannot be read: shows the failing file, its
// error code and DirSearchError, then ends the program (kExitCritical).
[[noreturn]] void CriticalReport(const RecordFile& f);

// A record at a negative position was to be removed: shows the position.
void RefusalReport(int32_t position);
