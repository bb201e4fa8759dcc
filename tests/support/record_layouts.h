// Data files of 1024-byte records in layouts of the test kit's own, well
// formed or with damaged records, for the tests and benchmarks of --scan.
// Every record is made from its layout, its number and a seed alone, so a
// file of any size is the same wherever it is made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::testing {

constexpr int kLayoutRecordBytes = 1024;

enum class Layout : int {
  kText,     // a ledger entry as text: numbers, dates, names, addresses,
             // descriptions and amounts written out, blanks after them
  kDigits,   // fixed-width digit fields (zeros in front), flags, a name
             // ended by a zero byte, zero bytes after
  kBinary,   // binary counters, amounts and dates, floating-point rates,
             // short names padded with zero bytes, zero bytes between
  kPadded,   // a header, text fields ended by zero bytes, binary amounts
             // and a large reserved area of zero bytes
};
constexpr Layout kLayouts[] = {Layout::kText, Layout::kDigits, Layout::kBinary,
                               Layout::kPadded};
std::string_view LayoutName(Layout layout);

enum class Damage : int {
  kZeros,         // every byte 0x00
  kOnes,          // every byte 0xFF
  kFill,          // every byte 0xF6, a formatter's fill byte
  kRandom,        // random bytes over the whole record
  kRandomQuarter, // random bytes over a quarter of it, at a place of its own
  kHalfShifted,   // the second half holds the bytes 37 places before them
  kForeign,       // a record of another layout
};
constexpr Damage kDamages[] = {Damage::kZeros,  Damage::kOnes,          Damage::kFill,
                               Damage::kRandom, Damage::kRandomQuarter, Damage::kHalfShifted,
                               Damage::kForeign};
std::string_view DamageName(Damage damage);
// Whether the damage leaves one repeated byte (and which).
bool Repeats(Damage damage, uint8_t* byte);

// Record `number` (from 1) of a well-formed file of the layout.
std::string MakeRecord(Layout layout, int64_t number, uint64_t seed);
// The same record with the damage done to it.
std::string Damaged(Layout layout, int64_t number, uint64_t seed, Damage damage);

// A file of `count` records of the layout, with the records of the numbers
// in `damaged` (any order) given that damage.
struct DamagedRecord {
  int64_t number;
  Damage damage;
};
std::string MakeFile(Layout layout, int64_t count, uint64_t seed,
                     const std::vector<DamagedRecord>& damaged = {});

}  // namespace platform::testing
