// Putting a logged removal back (undo): under the whole-file lock, when the
// file is exactly as the removal left it (its length and the checks of the
// log's "done" item), every record behind a removed place moves up to where
// it stood before, from the end of the file towards the front, and the
// removed records come back from the log into their places; then the log
// is told (its "undone" item).
//
// An insertion moves records towards the places they are read from, so a
// write cut short inside a block would lose the records it overwrote and
// had not yet put higher up. The pass therefore goes in windows from the
// end down, each written to the data file only once the journal holds what
// it needs to write the window again: the window's new bytes themselves
// where any of its records is read from a place the window writes, else
// only the window's place (its records come from places below it, or from
// the log, which nothing overwrites). The data file is flushed after each
// window, before the next is journaled. A run that finds the journal
// writes its last window again and goes on from there.
//
// The insertion's journal has the removal journal's name (it is the pass
// in progress on the file) and bytes of its own, little-endian:
//   header, its own page(s): "RDI1", u32 version (1), i32 record size,
//   i32 records of a window W, i64 the file's length before the
//   insertion, i64 after it, i32 records before, i32 after, u32 removed
//   runs R, u32 0, u64 the removal's id in the log, i64 its item's offset
//   there, i64 where its removed bytes begin, i64 their number, u64 their
//   check, R x (i32 first, i32 records), u64 check of all before it.
//   two slots after it, each a page and room for a window's bytes; window
//   w goes to slot w % 2: "RIW1", u32 1 when its bytes follow, i64 w, i64
//   first byte of the window in the file, i64 its end, u64 check of its
//   bytes (0 when none follow), u64 check of the 40 bytes before it; then,
//   from the slot's second page, the window's bytes.
#pragma once

#include <cstdint>
#include <string>

#include "recfile/recfile.h"
#include "recfile/removal_log.h"

struct InterruptedPass;
namespace platform {
class File;
}

// What an undo came to.
struct UndoResult {
  enum Kind {
    kDone,          // the removal is back; the log says so
    kNothing,       // the log holds no removal left to put back
    kNoLog,         // the log cannot be read (code), or holds no removal
    kLogDamaged,    // the removal's bytes in the log are not what it wrote
    kChanged,       // the file is not as the removal left it: nothing changed
    kOtherRecords,  // the removal was of records of another size
    kBusy,          // the whole-file lock was not had
    kRefused,       // the file at its name could not be told, or has
                    // several names (refusal): nothing changed
    kNoJournal,     // the journal could not be made (code): nothing changed
    kStopped,       // a read, a write or a flush failed after the file
                    // changed (code): the journal stays, the next run
                    // finishes it
  };
  Kind kind = kNothing;
  int code = 0;
  // kChanged: the length differs (else the contents do).
  bool length_differs = false;
  // kStopped: the file changed, and the journal stays for the next run.
  bool resumable = false;
  // kRefused: why (the file's name, or its several names).
  RemovalOutcome::Refusal refusal = RemovalOutcome::Refusal::kNone;
  // The removal put back (or the one that could not be).
  LogEntry entry;
  // Removals older than it that the log still holds as not put back.
  int left = 0;
  // kDone: the log could not be told (log_code): the removal put back
  // still stands in it as made.
  bool log_unfinished = false;
  int log_code = 0;
};

// The last removal of the file's log that is not put back yet, when the
// file is as it left it. `command`: the command line the log tells.
UndoResult UndoLastRemoval(RecordFile& file, std::string command);

// The run that finds an insertion's journal (at its open handle, now
// owned) finishes it into `r` (recfile/journal.h), under the whole-file
// lock its caller holds.
void FinishInterruptedUndo(RecordFile& file, platform::File* journal, InterruptedPass* r);

// Whether the bytes begin an insertion's journal.
bool IsUndoJournal(const uint8_t* bytes, size_t size);
