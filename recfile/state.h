// The engine's state: its module settings, shared by every RecordFile, the
// temporary directory found at start-up, the move buffer's size and the
// port it reaches the console through. One value, so that a test saves and
// puts back the whole of it; the settings keep their own names as
// references into it.
#pragma once

#include <cstdint>

#include "frames/objects/shortstr.h"

class EnginePort;

struct EngineState {
  // Access values and share values of an open mode (access + share).
  uint8_t ModeRead = 0;
  uint8_t ModeWrite = 1;
  uint8_t ModeReadWrite = 2;
  uint8_t ShareExclusive = 0x10;
  uint8_t ShareDenyWrite = 0x20;
  uint8_t ShareDenyRead = 0x30;
  uint8_t ShareDenyNone = 0x40;

  bool NetworkMode = true;      // share modes and whole-file locks
  uint16_t NetRetryCount = 30;  // tries per series
  uint16_t NetRetryPause = 50;  // ms between two tries

  // Temporary directory (at most 116 characters) and the code of the last
  // directory search.
  ShortStr TempDir;
  int32_t DirSearchError = 0;

  // Bytes of the buffer through which a removal moves records (rounded
  // down to whole records, at least one record). 64 KiB, by measurement:
  // removing record 1 or records 1 to 1000 of a 100 MB file takes the same
  // time with any size from 64 KiB to 1 MiB (most of it the flush), but
  // from 128 KiB on the range costs twice the CPU time in copying, as the
  // buffer no longer stays in the processor's cache. 64 KiB still makes 64
  // times fewer requests than one per record.
  int32_t MoveBufferSize = 64 * 1024;

  // The port to the person at the console; nullptr: nobody watches.
  EnginePort* port = nullptr;
};

// The state of the engine, and its start values back.
extern EngineState Engine;
void ResetEngine();

extern uint8_t& ModeRead;
extern uint8_t& ModeWrite;
extern uint8_t& ModeReadWrite;
extern uint8_t& ShareExclusive;
extern uint8_t& ShareDenyWrite;
extern uint8_t& ShareDenyRead;
extern uint8_t& ShareDenyNone;
extern bool& NetworkMode;
extern uint16_t& NetRetryCount;
extern uint16_t& NetRetryPause;
extern ShortStr& TempDir;
extern int32_t& DirSearchError;
extern int32_t& MoveBufferSize;
