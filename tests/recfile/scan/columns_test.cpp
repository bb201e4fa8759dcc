// The columns of a file's records and the verdict on each record, on
// tables of bytes: the kinds of byte, the counting and judging loops
// against plain ones, and files of the test kit's layouts, well formed and
// with damage of every kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "recfile/scan/columns.h"
#include "recfile/scan/file_scan.h"
#include "tests/support/record_layouts.h"

namespace {

using platform::testing::Damage;
using platform::testing::DamagedRecord;
using platform::testing::Layout;
using platform::testing::MakeFile;
using scan::Finding;
using scan::Reason;

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
int64_t Records(const std::string& s) { return static_cast<int64_t>(s.size()) / scan::kRecordBytes; }

// The whole scan as the front end makes it: three chunks a round.
std::vector<Finding> Scan(const std::string& file) {
  return scan::ScanInRounds(Bytes(file), Records(file), 3);
}

std::vector<int64_t> Numbers(const std::vector<Finding>& found) {
  std::vector<int64_t> numbers;
  for (const Finding& f : found) numbers.push_back(f.number);
  return numbers;
}

TEST(ByteClassTest, KindsOfByte) {
  const struct {
    uint8_t byte;
    scan::ByteClass kind;
  } cases[] = {{0x00, scan::kZero},   {0x01, scan::kControl}, {0x1F, scan::kControl},
               {0x7F, scan::kControl}, {' ', scan::kSpace},   {'0', scan::kDigit},
               {'9', scan::kDigit},    {'A', scan::kLetter},  {'z', scan::kLetter},
               {0xA5, scan::kLetter},  // ą
               {0xBD, scan::kLetter},  // Ż
               {0xE4, scan::kLetter},  // ń
               {'.', scan::kPunct},    {'@', scan::kPunct},   {'~', scan::kPunct},
               {0x80, scan::kOther},   // Ç: a letter, but not a Polish one
               {0xB0, scan::kOther},   // a shade
               {0xF6, scan::kOther},   {0xFF, scan::kOther}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(scan::ClassOf(c.byte), c.kind);
    EXPECT_EQ(scan::ClassBits()[c.byte], 1u << c.kind);
  }
}

// The loops that run on every byte (built for the processor's vector
// instructions where it has them) against plain ones, on random records
// and usual kinds.
TEST(ColumnLoopsTest, AgreeWithPlainCounting) {
  uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint8_t>(state >> 56);
  };
  std::vector<uint8_t> records(600 * scan::kRecordBytes);
  for (uint8_t& b : records) b = next();
  // Some records of one byte, one with a single byte off.
  std::memset(&records[7 * scan::kRecordBytes], 0xF6, scan::kRecordBytes);
  std::memset(&records[8 * scan::kRecordBytes], 0x00, scan::kRecordBytes);
  records[8 * scan::kRecordBytes + 1023] = 1;
  uint8_t usual[scan::kRecordBytes];
  for (uint8_t& u : usual) u = next() & 0x7F;

  scan::Columns columns;
  scan::Tally tally;
  std::vector<uint32_t> plain(scan::kClassCount * scan::kRecordBytes, 0);
  for (int r = 0; r < 600; ++r) {
    const uint8_t* record = &records[static_cast<size_t>(r) * scan::kRecordBytes];
    uint8_t classes[scan::kRecordBytes];
    scan::ClassesOf(record, classes);
    int odd = 0;
    bool same = true;
    for (int i = 0; i < scan::kRecordBytes; ++i) {
      ASSERT_EQ(classes[i], 1u << scan::ClassOf(record[i]));
      ++plain[scan::ClassOf(record[i]) * scan::kRecordBytes + i];
      if ((classes[i] & usual[i]) == 0) ++odd;
      if (record[i] != record[0]) same = false;
    }
    EXPECT_EQ(scan::OddCount(classes, usual), odd) << r;
    EXPECT_EQ(scan::RepeatedByte(record), same) << r;
    tally.Add(classes, &columns);
  }
  tally.CarryInto(&columns);
  EXPECT_EQ(columns.records, 600);
  for (int k = 0; k < scan::kClassCount; ++k)
    for (int i = 0; i < scan::kRecordBytes; ++i)
      ASSERT_EQ(columns.count[k][i], plain[k * scan::kRecordBytes + i]) << k << " " << i;
}

// What each kind of damage is told as.
bool ReasonFits(Damage damage, const Finding& f) {
  uint8_t byte = 0;
  if (platform::testing::Repeats(damage, &byte))
    return f.reason == Reason::kRepeated && f.byte == byte;
  return f.reason == Reason::kOddBytes || f.reason == Reason::kTextForBinary ||
         f.reason == Reason::kBinaryForText;
}

struct TableCase {
  Layout layout;
  int64_t records;
};

void PrintTo(const TableCase& c, std::ostream* os) {
  *os << platform::testing::LayoutName(c.layout) << "_" << c.records;
}

class DamageTableTest : public ::testing::TestWithParam<TableCase> {};

// A file of the layout with one record of each kind of damage, spread over
// it (the first record and the last among them): each of them is listed,
// with its reason, and no other record is.
TEST_P(DamageTableTest, EveryDamagedRecordIsListedAndNoOther) {
  const TableCase& c = GetParam();
  std::vector<DamagedRecord> damaged;
  const int kinds = static_cast<int>(std::size(platform::testing::kDamages));
  for (int i = 0; i < kinds; ++i) {
    const int64_t number = i == kinds - 1 ? c.records : 1 + i * (c.records / kinds);
    damaged.push_back({number, platform::testing::kDamages[i]});
  }
  const std::string file = MakeFile(c.layout, c.records, 29, damaged);

  const std::vector<Finding> found = Scan(file);

  std::vector<int64_t> want;
  for (const DamagedRecord& d : damaged) want.push_back(d.number);
  EXPECT_EQ(Numbers(found), want);
  for (const Finding& f : found) {
    for (const DamagedRecord& d : damaged) {
      if (d.number == f.number) {
        EXPECT_TRUE(ReasonFits(d.damage, f))
            << platform::testing::DamageName(d.damage) << " at " << f.number << ": reason "
            << static_cast<int>(f.reason) << ", " << f.odd << " odd";
      }
    }
  }
}

// A run of damaged records, as a disk fault leaves them: random bytes, or
// one repeated byte, in four records in a row.
TEST_P(DamageTableTest, RunsOfDamagedRecordsAreListed) {
  const TableCase& c = GetParam();
  for (const Damage damage : {Damage::kRandom, Damage::kRandomQuarter, Damage::kZeros}) {
    SCOPED_TRACE(platform::testing::DamageName(damage));
    std::vector<DamagedRecord> damaged;
    std::vector<int64_t> want;
    for (int64_t n = c.records / 3; n < c.records / 3 + 4; ++n) {
      damaged.push_back({n, damage});
      want.push_back(n);
    }
    EXPECT_EQ(Numbers(Scan(MakeFile(c.layout, c.records, 31, damaged))), want);
  }
}

// Without damage nothing is listed: the bound the table holds is one record
// in 10 000, rounded down (none in files below 10 000 records).
TEST_P(DamageTableTest, WellFormedFilesListAtMostOneIn10000) {
  const TableCase& c = GetParam();
  for (const uint64_t seed : {1, 2, 3}) {
    const std::vector<Finding> found = Scan(MakeFile(c.layout, c.records, seed));
    EXPECT_LE(static_cast<int64_t>(found.size()), c.records / 10000)
        << "seed " << seed << ": first " << (found.empty() ? 0 : found[0].number);
  }
}

std::vector<TableCase> TableCases() {
  std::vector<TableCase> cases;
  // Within the first round (judged against its own columns at once), and
  // over several rounds (judged against the columns of the rounds before,
  // the candidates against the whole file's).
  for (const Layout layout : platform::testing::kLayouts)
    for (const int64_t records : {2000, 20000}) cases.push_back({layout, records});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Layouts, DamageTableTest, ::testing::ValuesIn(TableCases()),
                         [](const auto& info) {
                           return std::string(platform::testing::LayoutName(info.param.layout)) +
                                  "_" + std::to_string(info.param.records);
                         });

// Small files: no records, one, and fewer than the columns need (only a
// record of one repeated byte stands out then), and the smallest file that
// the columns judge.
TEST(SmallFileTest, FewRecords) {
  EXPECT_TRUE(Scan("").empty());
  EXPECT_TRUE(Scan(MakeFile(Layout::kText, 1, 5)).empty());
  const std::string zero_record(scan::kRecordBytes, '\0');
  const std::vector<Finding> one = Scan(zero_record);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], (Finding{1, Reason::kRepeated, 0x00, 0}));

  const std::string few = MakeFile(Layout::kText, scan::kFewestRecords - 1, 5,
                                   {{2, Damage::kRandom}, {4, Damage::kOnes}});
  EXPECT_EQ(Numbers(Scan(few)), (std::vector<int64_t>{4}));

  const std::string least = MakeFile(Layout::kText, scan::kFewestRecords, 5,
                                     {{2, Damage::kRandom}, {4, Damage::kOnes}});
  EXPECT_EQ(Numbers(Scan(least)), (std::vector<int64_t>{2, 4}));
}

// A file that fits in the first round is judged whole against its own
// columns: as the records held in memory are.
TEST(RoundsTest, TheFirstRoundJudgesAsTheWholeFile) {
  const std::string file = MakeFile(Layout::kPadded, 3000, 41,
                                    {{10, Damage::kForeign}, {2999, Damage::kHalfShifted}});
  EXPECT_EQ(Scan(file), scan::JudgeAll(Bytes(file), Records(file)));
  EXPECT_EQ(Numbers(Scan(file)), (std::vector<int64_t>{10, 2999}));
}

// More odd records than are kept: the most odd are, in the order of the
// file, and the scan says it let some go.
TEST(RoundsTest, CandidatesAreBounded) {
  std::vector<DamagedRecord> damaged;
  for (int64_t n = 7001; n <= 10000; n += 100) damaged.push_back({n, Damage::kRandom});
  damaged.push_back({9950, Damage::kZeros});
  const std::string file = MakeFile(Layout::kDigits, 10000, 43, damaged);
  constexpr size_t kKept = 8;
  scan::FileScan scan(kKept);
  scan::Part part;
  for (int64_t first = 0; first < 10000; first += scan::FileScan::kChunkRecords) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(scan::FileScan::kChunkRecords, 10000 - first));
    scan.LookAt(Bytes(file) + first * scan::kRecordBytes, n, first + 1, &part);
    scan.Take(&part);
    const bool learning = scan.Learning();
    scan.EndRound();
    if (learning) {
      scan.LookAgain(Bytes(file) + first * scan::kRecordBytes, n, first + 1, &part);
      scan.Take(&part);
    }
  }
  const std::vector<Finding> found = scan.Finish();
  EXPECT_TRUE(scan.Overflowed());
  ASSERT_EQ(found.size(), kKept);
  // The record of one repeated byte first.
  EXPECT_TRUE(std::any_of(found.begin(), found.end(),
                          [](const Finding& f) { return f.reason == Reason::kRepeated; }));
  EXPECT_TRUE(std::is_sorted(found.begin(), found.end(),
                             [](const Finding& a, const Finding& b) { return a.number < b.number; }));
  for (const Finding& f : found) EXPECT_GT(f.number, 7000);
}

}  // namespace
