// The journal of a pass of removals: a small file beside the data file
// that says which file the pass works on, what it removes, what the
// places it writes held before and get, and how much of it is on the disk,
// so that a pass cut short (a kill, a closed window, a power cut, a failed
// write) is finished by the next run, or, where the journal and the file
// do not agree, left alone and reported. Its bytes: journal_format.h.
//
// Where: beside the file the data file's name leads to, links resolved
// ("DIR/NAME" has "DIR/NAME.rdj"), so that every path to the file finds
// it. It is made new (never over something there), opened without
// following a link, only when it is a regular file, and kept open through
// the pass and the run that finishes it.
//
// The order that makes it hold: the header and the entries of a window are
// flushed before any block of the window is written; the data file is
// flushed beside the writes once a window is written, and the next
// window's record says up to where. So the places written before that
// point hold their new records on the disk, and only the places after it
// (at most the last windows) can hold either; the places beyond the last
// entry hold what they held. The data file is flushed before it is cut and
// after it; the journal is removed after the final flush.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "recfile/journal_format.h"
#include "recfile/removal.h"

namespace platform {
class File;
}
class RecordFile;

// The journal's name for a data file's full name (the host's form).
std::string JournalNameOf(std::string_view data_name);
// Whether the data file at a name (which is not opened for a removal) has
// a journal: something at its journal's name.
bool HasJournal(std::string_view data_name);
// Whether something is at a journal's name (RecordFile::JournalName of a
// file open already): one look-up.
bool JournalIsThere(std::string_view journal_name);

// The journal a pass writes: made (or taken up) as the pass begins, told of
// each window beside the moves, removed after the final flush. Its
// requests go in the journal's lane; a request that fails stops the ones
// after it, and the pass stops before its next window.
class PassJournal {
 public:
  PassJournal() = default;
  ~PassJournal();
  PassJournal(const PassJournal&) = delete;
  PassJournal& operator=(const PassJournal&) = delete;

  // A new pass's journal, to be made at `name` when the pass begins, with
  // this header.
  void Plan(std::string name, JournalHeader header);
  // The journal a finishing run found, open at `handle` (now owned): its
  // entries go on after `end` bytes, as run `run`.
  void TakeUp(platform::File* handle, std::string name, uint32_t run, int64_t end);

  // Beside, as the pass begins: a new journal is made and its header
  // written; for one taken up, the data file is flushed, which puts every
  // survivor up to `written` on the disk (the finishing run found them
  // there). Either way the first window's flush comes after it.
  void Begin(platform::File* data, int64_t written);
  // Beside, in a lane of its own, unless a flush is on its way already:
  // the data file flushed; the survivors up to `written` then on the disk
  // are told with the next window written after it.
  void FlushDataBeside(platform::File* data, int64_t written);
  // Beside: a window's bytes (its record first, then its entries, padded to
  // a page), written at the journal's end and flushed; then `done` is
  // called, in the journal's lane, with whether they are on the disk.
  void WriteWindowBeside(std::vector<uint8_t> bytes, std::function<void(bool)> done);

  // Once every job beside was awaited: whether a request failed, and the
  // host's code of the first that did.
  bool Failed() const { return failure_ != 0; }
  int FailureCode() const { return failure_; }
  // The pass stopped. A journal of a pass that changed something, or one
  // that was taken up, stays for the next run; a new pass's that changed
  // nothing goes.
  void Stopped(bool changed);
  // Whether the journal is there for the next run.
  bool Kept() const { return kept_; }
  // The pass is complete and flushed: the journal goes.
  void Remove();

  const std::string& Name() const { return name_; }

 private:
  void Fail(int code);
  void Close();

  platform::File* file_ = nullptr;
  std::string name_;
  JournalHeader header_;
  bool taken_up_ = false;
  bool kept_ = false;
  uint32_t run_ = 1;
  int64_t end_ = 0;  // bytes written so far (where the next window goes)
  std::atomic<int> failure_{0};
  std::atomic<int64_t> durable_{0};  // survivors on the disk, as flushed
  std::atomic<bool> flushing_{false};  // a flush of the data file is on its way
};

// What became of a journal found beside a data file.
struct InterruptedPass {
  enum Kind {
    kNone,        // no journal
    kCompleted,   // the pass was finished: the file is as it would have been
    kAsBefore,    // the file is as it was before the pass (nothing had
                  // moved, or a copy was put back): the journal was removed
    kRefused,     // the journal and the file do not agree: nothing changed
    kUnreadable,  // the journal cannot be read as one: nothing changed
    kBusy,        // the whole-file lock was not had (a pass may be under
                  // way on another station): nothing changed
    kStopped,     // finishing stopped on a failed read, write or flush:
                  // the journal stays for the next run
  };
  // Why a journal is unreadable.
  enum Why {
    kNotAFile,      // a folder, a link, a FIFO or a device at its name
    kCannotOpen,    // the host refused to open it (code)
    kCannotRead,    // a read of it failed (code)
    kTooLarge,      // larger than a journal of this file can be
    kEmpty,         // it holds no header
    kDamaged,       // its header does not read as one
    kOtherVersion,  // a journal of another version of the program
  };
  Kind kind = kNone;
  Why why = kDamaged;
  int code = 0;          // the host's code where a call failed
  std::string journal;   // its name (the host's form)
  // What the pass removed, in the file as it stood when it began.
  std::vector<RemovalRun> removed;
  // kRefused, kStopped: the positions (as removed) of the records that
  // may be in the file twice.
  std::vector<RemovalRun> twice;
  // What the run that began the pass was asked.
  RemovalRequest request;
  // The pass was one that puts a removal back (recfile/undo.h).
  bool undo = false;
  // kCompleted: the removal log could not be told (log_code).
  bool log_unfinished = false;
  int log_code = 0;
};

// When the open data file has a journal: takes the whole-file lock (the
// usual tries and question), checks that the journal belongs to the file
// as it is now, and finishes the pass (or, when the pass was cut already,
// only removes the journal); the lock is released again. Progress is shown
// from its first read. A journal that does not agree with the file, or
// cannot be read, is left where it is and the file as it is.
InterruptedPass FinishInterruptedPass(RecordFile& file);
