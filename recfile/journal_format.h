// The journal's bytes: a header, then windows of block entries, each window
// beginning at a page. All numbers little-endian.
//
//   header, written and flushed before the first record moves:
//     "RDJ2", u32 version (2), u32 record size, u32 records of a block B,
//     i64 length of the data file in bytes, i32 its records,
//     u32 number of removed runs R, u32 what was asked (0 other, 1 a list,
//     2 a range, 3 a tail), u32 numbers asked N, u64 the id of the
//     removal's item in the removal log (0: none),
//     R x (i32 first position, i32 records), ascending,
//     N x i32 the numbers as they were asked,
//     u64 check of everything before it; zeros to the end of its page.
//   then, for each window of blocks, written and flushed before any block
//   of the window is written (one write):
//     "RDW2", u32 run (1 for the pass, one more for each run that went on
//     with it), u32 entries E, u32 spare 0, i64 survivors on the disk at
//     their new places when it was written (the data file was flushed
//     after them), u64 check of these 24 bytes;
//     E x entry of a block:
//       "RDE2", u32 records n, i64 survivors before the block (k0),
//       i32 position written to (the first removed position + k0),
//       u32 whole checks W, 80 bytes: the check stream of the file's
//       bytes from the first removed position up to the block, as the pass
//       leaves them (recfile/checks.h; zeros where the pass keeps none),
//       n x u64 quick check of the record that goes to each place,
//       n x u64 quick check of what the place held before the pass (0 when
//       the pass did not read it),
//       ceil(n / 64) x u64 bits: the place's old quick check is known,
//       W x (u32 place in the block, u32 1 when the old whole check is
//       known, u64 whole check of the record that goes there, u64 whole
//       check of what the place held), for every place whose quick checks
//       would not tell the two apart (the old one unknown, or the same),
//       u64 check of the entry;
//     zeros to the end of the page.
// Checks are 64-bit hashes (recfile/checks.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "recfile/checks.h"
#include "recfile/removal.h"

constexpr uint32_t kJournalVersion = 2;
// The header and each window take whole pages of this size, each
// beginning at a page: a write of them never needs the rest of a page read
// first (a share's client would ask the server for it).
constexpr size_t kJournalPage = 4096;

// What the user asked for, as typed: a run that finds the journal tells
// from it whether it was asked the same again.
struct RemovalRequest {
  // kUndo: a removal put back (an insertion's journal).
  enum Form : uint32_t { kOther = 0, kList = 1, kRange = 2, kTail = 3, kUndo = 4 };
  uint32_t form = kOther;
  std::vector<int32_t> numbers;
  bool operator==(const RemovalRequest&) const = default;
};

struct JournalHeader {
  int32_t record_size = 0;
  int32_t block_records = 0;
  int64_t length = 0;
  int32_t count = 0;
  std::vector<RemovalRun> runs;
  RemovalRequest request;
  uint64_t log_id = 0;
};

// The header's bytes, padded to its pages.
std::vector<uint8_t> EncodeHeader(const JournalHeader& h);

enum class JournalParse {
  kOk,
  kShort,         // the bytes end before it does
  kNotAJournal,   // no journal's mark at its start
  kOtherVersion,  // a journal of another version of the program
  kDamaged,       // its check or its fields are wrong
};
// Reads a header from the start of `bytes`; *size: the bytes it takes,
// padded. Runs and numbers are read only as far as `bytes` holds them.
JournalParse DecodeHeader(const uint8_t* bytes, size_t size, JournalHeader* h,
                          size_t* taken);
// The bytes a header of `runs` runs and `numbers` numbers takes, padded.
size_t HeaderSize(size_t runs, size_t numbers);

constexpr size_t kWindowRecordSize = 32;
struct WindowRecord {
  uint32_t run = 0;
  uint32_t entries = 0;
  int64_t durable = 0;
};
// The window record's 32 bytes at `at` (written again there when the
// journal's lane knows what is on the disk).
void StoreWindowRecord(uint8_t* at, const WindowRecord& w);
bool LoadWindowRecord(const uint8_t* at, size_t size, WindowRecord* w);

// One block's entry, as the pass gives it and the finishing run reads it.
struct BlockEntry {
  int64_t k0 = 0;
  int32_t to = 0;
  int32_t n = 0;
  std::vector<uint64_t> new_quick;  // n
  std::vector<uint64_t> old_quick;  // n
  std::vector<bool> old_known;      // n
  struct Whole {
    int32_t j;
    bool old_known;
    uint64_t new_check, old_check;
  };
  std::vector<Whole> wholes;
  // The stream of the survivors' bytes before the block (a pass that
  // stamps the file).
  CheckStream stamp;
};
// Appends an entry (8-byte aligned).
void EncodeEntry(const BlockEntry& e, std::vector<uint8_t>* out);
// Reads an entry at the start of `bytes`: false when it is not whole or
// its check is wrong; *taken: its bytes.
bool DecodeEntry(const uint8_t* bytes, size_t size, BlockEntry* e, size_t* taken);
// The bytes of an entry of n records and w whole checks.
size_t EntrySize(int32_t n, size_t w);
