// The removal log: a file beside the data file ("DIR/NAME" has
// "DIR/NAME.rdl", links resolved, as its journal) that keeps, for every
// removal made on the file, who made it, when, from which station and by
// what command, what was asked and which positions went, the removed
// records' own bytes, the file's length before and after, and what
// identifies the file as the removal left it; and for every removal put
// back (undone), who did it and when. Nothing in it is ever changed: items
// are only added at its end.
//
// Its bytes, little-endian, every item starting at a multiple of 8:
//   u32 kind ("RDLR" a removal begun, "RDLD" a removal done, "RDLU" a
//   removal undone), u32 version (1), u64 the item's bytes S, u32 the
//   bytes of its head H, u32 spare 0, then its fields; u64 check of the
//   head's bytes before it, ending the head at H; a removal then holds its
//   removed bytes, zeros to a multiple of 8 and u64 the check of the
//   removed bytes; every item ends with u64 S again, so that the log can
//   be read from its end back.
//   "RDLR": u64 id, i64 time (microseconds since 1970 UTC), texts (u32
//   length, then the bytes, code page 852) of the local time, the user,
//   the station and the command line; u32 form asked (as the journal), u32
//   numbers N, N x i32; i32 record size, i32 records before, i64 length
//   before, i64 length after, u32 runs R, R x (i32 first, i32 records),
//   i64 removed bytes (the runs' records in order, then what lay past the
//   last whole record).
//   "RDLD": u64 id of the removal, i64 time, i64 length after, i64 byte
//   where the second check begins, u64 check of the bytes before it, u64
//   check of the bytes from it to the end, u32 1 when a later run finished
//   the removal, u32 0.
//   "RDLU": u64 id of the removal put back, i64 time, texts of the local
//   time, the user, the station and the command line.
// A removal's item is written and flushed before anything of it moves; its
// "done" item once the file is cut and on the disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "recfile/journal_format.h"
#include "recfile/removal.h"

namespace platform {
class File;
}

// The log's name for a data file's full name (the host's form).
std::string LogNameOf(std::string_view data_name);

// What identifies a file as a removal (or its undoing) left it: its length
// and the checks of its bytes before `split` (the place where the removal
// began) and from it to the end. The part before the split is checked over
// the kStampBefore bytes next to it, not from the start of the file: an
// undo moves nothing there, a shift of the records is seen in the bytes next
// to the split and after it, and a removal that begins far into a large file
// (a cut at its end) would otherwise read the whole file once more for its
// stamp, on a share a round trip for every MiB.
constexpr int64_t kStampBefore = int64_t{1} << 20;
inline int64_t StampBeforeStart(int64_t split) {
  return split > kStampBefore ? split - kStampBefore : 0;
}
struct FileStamp {
  int64_t length = 0;
  int64_t split = 0;
  uint64_t before = 0;
  uint64_t from = 0;
  bool operator==(const FileStamp&) const = default;
};

// Who made a change, when, where and how.
struct LogWho {
  int64_t utc_us = 0;
  std::string local_time;  // "2027-01-04 16:20:05", as the station had it
  std::string user;        // code page 852
  std::string station;
  std::string command;
};
// The person, station and time of now (the host's), with a command line.
LogWho WhoNow(std::string command);

// A removal as the log holds it.
struct LogEntry {
  uint64_t id = 0;
  int64_t at = 0;  // its item's offset in the log
  LogWho who;
  RemovalRequest request;
  int32_t record_size = 0;
  int32_t count = 0;  // records before
  int64_t length_before = 0;
  int64_t length_after = 0;
  std::vector<RemovalRun> runs;
  int64_t bytes_at = 0;  // where its removed bytes begin in the log
  int64_t bytes = 0;
  uint64_t bytes_check = 0;
  // The removal was made (its "done" item): the file as it left it.
  bool done = false;
  bool finished_later = false;
  int64_t done_utc_us = 0;
  FileStamp stamp;
  // It was put back.
  bool undone = false;
  LogWho undo;
};

// The records a removal takes, and the bytes past the last whole record
// that its cut takes too.
int64_t RemovedBytes(const std::vector<RemovalRun>& runs, int32_t record_size,
                     int32_t count, int64_t length);

// Reads every item of the log at `name`: the removals, oldest first, with
// their "done" and "undone" items joined to them. A part that does not read
// as items is passed over (*damaged then). Returns the host's code (a log
// that is not there: its code, no entries).
int ReadLog(std::string_view name, std::vector<LogEntry>* entries, bool* damaged,
            int64_t* log_length = nullptr);

// The stamp of an open file as it is now, read in blocks beside the caller
// (recfile/read_ahead.h: not from a job of the lanes): the checks of its
// bytes before `split` (from StampBeforeStart) and from it on. The host's
// code of a read that failed.
int StampOf(platform::File* f, int64_t split, FileStamp* stamp);

// The reads of the data file that WriteRemoval makes for the removed bytes
// of an entry (close removed records share one).
size_t LogReadsOf(const LogEntry& e);

// Writing to the log: items added at its end, each flushed.
class RemovalLog {
 public:
  RemovalLog() = default;
  ~RemovalLog();
  RemovalLog(const RemovalLog&) = delete;
  RemovalLog& operator=(const RemovalLog&) = delete;

  // Opens the log at `name` (a regular file, no link followed), or makes
  // it with the access rights of the data file; the host's code.
  int Open(const std::string& name, platform::File* data);
  // A removal's item, its removed bytes read from the data file: written
  // and flushed. Sets e->at (and the offsets of its bytes). `beside`: the
  // reads may go in the lanes beside the caller (a caller that is not
  // itself a job of theirs, with none of a pass's jobs in them).
  int WriteRemoval(LogEntry* e, platform::File* data, bool beside = false);
  // A removal made, the file as it left it.
  int WriteDone(uint64_t id, const FileStamp& stamp, bool finished_later);
  // A removal put back.
  int WriteUndone(uint64_t id, const LogWho& who);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  platform::File* Handle() const { return file_; }
  const std::string& Name() const { return name_; }

 private:
  int Append(const std::vector<uint8_t>& bytes);

  platform::File* file_ = nullptr;
  std::string name_;
  int64_t end_ = 0;
};

// Reads `bytes` bytes of a removal's removed bytes from the log, from
// `offset` among them.
int ReadRemovedBytes(platform::File* log, const LogEntry& e, int64_t offset, void* out,
                     int32_t bytes);
