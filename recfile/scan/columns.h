// The columns of a data file, learned from its own records: for every byte
// offset of a record, how many records hold each kind of byte there (zero,
// another control byte, a space, a digit, a letter, punctuation, another
// byte of code page 852). A record that holds, at many offsets, a kind that
// almost no other record holds there looks damaged; so does a record of one
// repeated byte. Nothing here knows the ledger's layout, and nothing reads
// a file: the functions work on bytes handed to them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace scan {

constexpr int kRecordBytes = 1024;

// The kinds of byte the columns are counted in.
enum ByteClass : uint8_t {
  kZero,     // 0x00
  kControl,  // 0x01-0x1F, 0x7F
  kSpace,    // 0x20
  kDigit,    // 0-9
  kLetter,   // A-Z, a-z and the Polish letters of code page 852
  kPunct,    // the other printable characters of ASCII
  kOther,    // every other byte of code page 852 (0x80-0xFF)
};
constexpr int kClassCount = 7;

ByteClass ClassOf(uint8_t byte);
// For each byte value, 1 << its class.
const std::array<uint8_t, 256>& ClassBits();
// The classes of text (space, digit, letter, punctuation) and of binary
// data (zero, control, other), as bits.
constexpr uint8_t kTextBits = (1 << kSpace) | (1 << kDigit) | (1 << kLetter) | (1 << kPunct);
constexpr uint8_t kBinaryBits = (1 << kZero) | (1 << kControl) | (1 << kOther);

// A file holds fewer records than this: the columns say nothing (too few
// records to tell the usual from the odd), only repeated bytes are seen.
constexpr int64_t kFewestRecords = 10;
// A kind of byte is usual at an offset when at least 2 + records / kRareShare
// records hold it there: one other record at least, and more than one in
// kRareShare of them.
constexpr int64_t kRareShare = 500;
// A record is listed when at least ListedOdd of its offsets hold an odd
// kind of byte (or when it is one repeated byte): kListedOdd, and more in a
// small file, where one record's own ways (the one long name of the month)
// stand out more: kSmallFileOdd / records more.
constexpr int kListedOdd = 40;
constexpr int64_t kSmallFileOdd = 640;
constexpr int ListedOdd(int64_t records) {
  return kListedOdd + static_cast<int>(kSmallFileOdd / (records > 0 ? records : 1));
}

// How many records hold each kind of byte at each offset.
struct Columns {
  int64_t records = 0;
  std::array<std::array<uint32_t, kRecordBytes>, kClassCount> count{};

  void Add(const Columns& other);
  // The fewest records that make a kind usual at an offset.
  int64_t UsualCount() const { return 2 + records / kRareShare; }
  // Whether the columns say anything (kFewestRecords).
  bool Telling() const { return records >= kFewestRecords; }
  // The usual kinds at each offset, as bits (ClassBits); all bits when the
  // columns are not telling.
  void UsualClasses(uint8_t usual[kRecordBytes]) const;
};

// Counts records into Columns: per offset and kind, in counters of one
// byte that are carried over before they overflow.
class Tally {
 public:
  // The classes of one record (ClassBits of each byte), counted for
  // `columns` (carried into it when the counters would overflow).
  void Add(const uint8_t classes[kRecordBytes], Columns* columns);
  // Carries what is counted into the columns and starts again.
  void CarryInto(Columns* columns);

 private:
  int pending_ = 0;
  alignas(64) std::array<std::array<uint8_t, kRecordBytes>, kClassCount> small_{};
};

// The classes of a record's bytes (ClassBits of each).
void ClassesOf(const uint8_t record[kRecordBytes], uint8_t classes[kRecordBytes]);
// The offsets whose class is not among the usual ones there.
int OddCount(const uint8_t classes[kRecordBytes], const uint8_t usual[kRecordBytes]);
// Whether every byte of the record is record[0].
bool RepeatedByte(const uint8_t record[kRecordBytes]);

// Why a record looks damaged.
enum class Reason : uint8_t {
  kRepeated,        // every byte the same
  kTextForBinary,   // text where the other records hold binary data or zeros
  kBinaryForText,   // binary data where the other records hold text
  kOddBytes,        // bytes unlike the other records' there, of no one kind
  kUnreadable,      // the file could not be read there
};

struct Finding {
  int64_t number = 0;  // 1-based
  Reason reason = Reason::kOddBytes;
  uint8_t byte = 0;    // kRepeated: the byte
  int odd = 0;         // the offsets of odd kinds of byte (the score)
  bool operator==(const Finding&) const = default;
};

// The verdict on one record of a file of `records` records against the
// usual kinds there: listed or not, and why.
bool Judge(const uint8_t record[kRecordBytes], const uint8_t usual[kRecordBytes],
           int64_t records, Finding* finding);

// The whole verdict on records held in memory (a test's table, a small
// file): the columns of all of them, then each record judged against them.
std::vector<Finding> JudgeAll(const uint8_t* records, int64_t count);

}  // namespace scan
