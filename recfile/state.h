// The engine's state: its module settings, shared by every RecordFile, the
// temporary directory found at start-up, the size of the moves' blocks and the
// port it reaches the console through. One value, so that a test saves and
// puts back the whole of it; the settings keep their own names as
// references into it.
#pragma once

#include <cstdint>
#include <string>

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

  // Bytes of a block of the moves: a removal writes the records' new places in
  // blocks of this many bytes (rounded down to whole records, at least one
  // record), one request each, whatever the file's length. What the pass's
  // buffer holds of them is said at its definition, MovePass::Buffer in
  // recfile/pass.cpp. 1 MiB, by measurement: on a share every request is a
  // round trip, and a client sends at most 1 MiB in one; with 64 KiB a removal
  // of record 1 of 100 000 made 16 times the requests of dd bs=1M and took 9.5
  // times as long (1 ms a request, no client cache; 6.3 times with the page
  // cache), with 1 MiB it makes as many as dd and takes as long. More gains
  // nothing there (a request stays 1 MiB) and costs with the page cache in
  // front (2 MiB: 1.16 times dd, 8 MiB: 1.33 times, 1 MiB: 0.97 times), its
  // read-ahead no longer running beside the writes. On a local disk 1 MiB costs
  // about what dd does (0.95 to 1.04 times, 1 000 000 records), up to an eighth
  // more than 64 KiB.
  int32_t MoveBufferSize = 1024 * 1024;
  // The blocks of a full window: all of a window's blocks are read, and their
  // journal entries written in one request, before any of them is written, so
  // that on a share the journal adds one round trip to every 2 x
  // MoveWindowBlocks of the moves (the first two windows are smaller: 2 blocks,
  // then 4). The pass's buffer holds a window and some blocks to spare
  // (MovePass::Buffer, recfile/pass.cpp). 8, by measurement: a buffer past the
  // processor's cache costs on a local disk and behind a page cache (record 1
  // of 100 000: 1.5 times dd with 32 blocks, 1.2 times with 8), and each window
  // less saves a round trip of the journal on a share.
  int32_t MoveWindowBlocks = 8;

  // Whether a pass that moves records keeps a journal (recfile/journal.h):
  // off only to measure what the journal costs.
  bool JournalPasses = true;
  // Whether every removal is written to the file's removal log
  // (recfile/removal_log.h) before it moves anything: off only to measure
  // what the log costs.
  bool LogRemovals = true;
  // The command line the log tells of a removal (code page 852).
  std::string RemovalCommand;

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
extern int32_t& MoveWindowBlocks;
extern bool& JournalPasses;
extern bool& LogRemovals;
