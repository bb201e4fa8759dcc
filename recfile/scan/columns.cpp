/*
 * Finds records whose bytes do not fit the file's usual layout, by learning from the records
 * themselves which classes of byte are usual at each offset. Each byte becomes a single class bit,
 * a Tally counts these in small byte counters and carries them into Columns, and the totals become
 * one mask of usual classes per offset. Judge then holds a record's class bits against that mask.
 * Records are therefore read twice, and the last carry has to come before the masks are made.
 */
#include "recfile/scan/columns.h"

#include "platform/byte_table.h"

namespace scan {

namespace {

// The Polish letters of code page 852: ĄąĆćĘęŁłŃńÓóŚśŹźŻż.
constexpr uint8_t kPolishLetters[] = {0xA4, 0xA5, 0x8F, 0x86, 0xA8, 0xA9, 0x9D, 0x88, 0xE3,
                                      0xE4, 0xE0, 0xA2, 0x97, 0x98, 0x8D, 0xAB, 0xBD, 0xBE};

// The order of the tests matters: 0 would otherwise pass as a control byte, and 0x7F as
// punctuation. 0xA5 falls through to the Polish letters, 0xB0 to kOther.
constexpr ByteClass Classify(int b) {
  if (b == 0) return kZero;
  if (b < 0x20 || b == 0x7F) return kControl;
  if (b == 0x20) return kSpace;
  if (b >= '0' && b <= '9') return kDigit;
  if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return kLetter;
  if (b < 0x80) return kPunct;
  for (uint8_t letter : kPolishLetters)
    if (b == letter) return kLetter;
  return kOther;
}

struct Tables {
  std::array<uint8_t, 256> bits{};
  Tables() {
    // One bit per class, so that a mask can hold several; a class number must stay below 8 to fit
    // the byte.
    for (int b = 0; b < 256; ++b) bits[b] = static_cast<uint8_t>(1u << Classify(b));
  }
};

const Tables& TheTables() {
  static const Tables tables;
  return tables;
}

// The byte counters of a Tally carry over before this many records.
constexpr int kSmallLimit = 255;

}  // namespace

ByteClass ClassOf(uint8_t byte) { return Classify(byte); }

const std::array<uint8_t, 256>& ClassBits() { return TheTables().bits; }

void Columns::Add(const Columns& other) {
  records += other.records;
  for (int k = 0; k < kClassCount; ++k)
    for (int i = 0; i < kRecordBytes; ++i) count[k][i] += other.count[k][i];
}

void Columns::UsualClasses(uint8_t usual[kRecordBytes]) const {
  if (!Telling()) {
    // With every class usual, Judge and OddCount find no odd byte.
    for (int i = 0; i < kRecordBytes; ++i) usual[i] = 0xFF;
    return;
  }
  // Several classes can be usual at one offset; where none reaches the least count the mask stays
  // 0 and every byte there is odd.
  const int64_t least = UsualCount();
  for (int i = 0; i < kRecordBytes; ++i) usual[i] = 0;
  for (int k = 0; k < kClassCount; ++k)
    for (int i = 0; i < kRecordBytes; ++i)
      if (count[k][i] >= least) usual[i] |= static_cast<uint8_t>(1u << k);
}

namespace {

// The loops over every byte of a record, written once and built twice:
// for any processor, and for one with the 64-byte vector instructions that
// TranslateBytes uses too (where it uses them, so do these).
#define RD_SCAN_INLINE inline __attribute__((always_inline))

RD_SCAN_INLINE void AddBody(const uint8_t* classes, std::array<std::array<uint8_t, kRecordBytes>, kClassCount>& small) {
  // Each class byte has one bit set, so exactly one of an offset's counters grows by 1.
  for (int k = 0; k < kClassCount; ++k) {
    uint8_t* counter = small[k].data();
    const uint8_t bit = static_cast<uint8_t>(1u << k);
    for (int i = 0; i < kRecordBytes; ++i)
      counter[i] = static_cast<uint8_t>(counter[i] + ((classes[i] & bit) != 0));
  }
}

// Counted in sums of one byte per 128 offsets, which cannot overflow.
RD_SCAN_INLINE int OddBody(const uint8_t* classes, const uint8_t* usual) {
  int odd = 0;
  // kRecordBytes must be a multiple of 128, or the inner loop would read past the record.
  for (int block = 0; block < kRecordBytes; block += 128) {
    uint8_t sum = 0;
    for (int i = block; i < block + 128; ++i)
      sum = static_cast<uint8_t>(sum + ((classes[i] & usual[i]) == 0));
    odd += sum;
  }
  return odd;
}

RD_SCAN_INLINE bool RepeatedBody(const uint8_t* record) {
  uint8_t differ = 0;
  const uint8_t first = record[0];
  for (int i = 0; i < kRecordBytes; ++i) differ |= static_cast<uint8_t>(record[i] ^ first);
  return differ == 0;
}

#if defined(__GNUC__) && defined(__x86_64__)
// These instructions fault on a processor without them, so the wide versions may be called only
// when Wide() is true.
#define RD_SCAN_WIDE __attribute__((target("avx512f,avx512bw,avx512vl,avx2")))
RD_SCAN_WIDE void AddWide(const uint8_t* classes, std::array<std::array<uint8_t, kRecordBytes>, kClassCount>& small) {
  AddBody(classes, small);
}
RD_SCAN_WIDE int OddWide(const uint8_t* classes, const uint8_t* usual) {
  return OddBody(classes, usual);
}
RD_SCAN_WIDE bool RepeatedWide(const uint8_t* record) { return RepeatedBody(record); }
bool Wide() {
  static const bool wide = platform::TranslatesInVectors();
  return wide;
}
#else
void AddWide(const uint8_t* classes, std::array<std::array<uint8_t, kRecordBytes>, kClassCount>& small) {
  AddBody(classes, small);
}
int OddWide(const uint8_t* classes, const uint8_t* usual) { return OddBody(classes, usual); }
bool RepeatedWide(const uint8_t* record) { return RepeatedBody(record); }
bool Wide() { return false; }
#endif

}  // namespace

void Tally::Add(const uint8_t classes[kRecordBytes], Columns* columns) {
  // A counter grows by at most 1 a record, so 255 records fit a byte and the 256th could wrap it
  // to 0. Of 600 records, 510 are carried here in two steps and 90 stay pending.
  if (pending_ == kSmallLimit) CarryInto(columns);
  if (Wide())
    AddWide(classes, small_);
  else
    AddBody(classes, small_);
  ++pending_;
}

// Must be called once more after the last Add, or the pending records are missing from the totals.
// Clearing the counters makes a repeated call add nothing.
void Tally::CarryInto(Columns* columns) {
  for (int k = 0; k < kClassCount; ++k) {
    for (int i = 0; i < kRecordBytes; ++i) {
      columns->count[k][i] += small_[k][i];
      small_[k][i] = 0;
    }
  }
  columns->records += pending_;
  pending_ = 0;
}

void ClassesOf(const uint8_t record[kRecordBytes], uint8_t classes[kRecordBytes]) {
  platform::TranslateBytes(ClassBits().data(), record, classes, kRecordBytes);
}

int OddCount(const uint8_t classes[kRecordBytes], const uint8_t usual[kRecordBytes]) {
  return Wide() ? OddWide(classes, usual) : OddBody(classes, usual);
}

bool RepeatedByte(const uint8_t record[kRecordBytes]) {
  return Wide() ? RepeatedWide(record) : RepeatedBody(record);
}

bool Judge(const uint8_t record[kRecordBytes], const uint8_t usual[kRecordBytes],
           int64_t records, Finding* finding) {
  alignas(64) uint8_t classes[kRecordBytes];
  ClassesOf(record, classes);
  // Both counts are parts of odd, compared below without division: of 90 odd bytes, 60 are enough
  // (180 against 180), 59 are not (177).
  int text_for_binary = 0, binary_for_text = 0, odd = 0;
  for (int i = 0; i < kRecordBytes; ++i) {
    if ((classes[i] & usual[i]) != 0) continue;
    ++odd;
    if ((classes[i] & kTextBits) != 0 && (usual[i] & kTextBits) == 0) ++text_for_binary;
    if ((classes[i] & kBinaryBits) != 0 && (usual[i] & kBinaryBits) == 0) ++binary_for_text;
  }
  finding->odd = odd;
  finding->byte = record[0];
  // Tested before the threshold, so a record of one repeated byte is reported even with no odd
  // bytes.
  if (RepeatedByte(record)) {
    finding->reason = Reason::kRepeated;
    return true;
  }
  // The finding's odd and byte are already set here, but its reason is not.
  if (odd < ListedOdd(records)) return false;
  // One kind in place of the other at two thirds of the odd offsets or more.
  if (text_for_binary * 3 >= odd * 2)
    finding->reason = Reason::kTextForBinary;
  else if (binary_for_text * 3 >= odd * 2)
    finding->reason = Reason::kBinaryForText;
  else
    finding->reason = Reason::kOddBytes;
  return true;
}

std::vector<Finding> JudgeAll(const uint8_t* records, int64_t count) {
  Columns columns;
  Tally tally;
  alignas(64) uint8_t classes[kRecordBytes];
  for (int64_t r = 0; r < count; ++r) {
    ClassesOf(records + r * kRecordBytes, classes);
    tally.Add(classes, &columns);
  }
  tally.CarryInto(&columns);
  alignas(64) uint8_t usual[kRecordBytes];
  columns.UsualClasses(usual);
  std::vector<Finding> found;
  for (int64_t r = 0; r < count; ++r) {
    Finding f;
    // Numbers given out start at 1, while r starts at 0.
    f.number = r + 1;
    if (Judge(records + r * kRecordBytes, usual, count, &f)) found.push_back(f);
  }
  return found;
}

}  // namespace scan
