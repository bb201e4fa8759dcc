/*
 * Runs ReadNumber over a table of texts, each paired with the 32-bit value it must give or with
 * nullopt where it must be refused. One parameterized test body serves both kinds of row, checking
 * the returned flag first and then the output variable.
 */
#include "app/number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace {

struct Case {
  std::string text;
  std::optional<int32_t> value;  // nullopt: malformed
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Case's namespace. The
// quotes make blanks and the empty text visible in failure output.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ReadNumberTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReadNumberTest, ReadsOrRefuses) {
  const Case& c = GetParam();
  // 77 is no row's expected value, so a write on refusal or a missing write on success shows up.
  int32_t value = 77;
  const bool ok = ReadNumber(c.text, &value);
  // Must be an ASSERT: going on after a mismatch could dereference an empty c.value below.
  ASSERT_EQ(ok, c.value.has_value()) << "\"" << c.text << "\"";
  if (ok) {
    EXPECT_EQ(value, *c.value) << "\"" << c.text << "\"";
  } else {
    EXPECT_EQ(value, 77) << "a refused text leaves the value alone";
  }
}

// The sign applies after the hexadecimal bits are read: "$FFFFFFFF" is -1, so "-$FFFFFFFF" gives
// 1, and negating INT32_MIN wraps to itself.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadNumberTest,
    ::testing::Values(
        // Decimal, with blanks and signs.
        Case{"12", 12}, Case{" 12", 12}, Case{"   12", 12}, Case{"+12", 12},
        Case{"-12", -12}, Case{"0", 0}, Case{"-0", 0}, Case{"007", 7},
        Case{"00000000000000000000042", 42},
        // The signed 32-bit range.
        Case{"2147483647", INT32_MAX}, Case{"2147483648", std::nullopt},
        Case{"+2147483648", std::nullopt}, Case{"-2147483648", INT32_MIN},
        Case{"-2147483649", std::nullopt},
        Case{"99999999999999999999", std::nullopt},
        // Hexadecimal: either case, all 32 bits as two's complement.
        Case{"$C", 12}, Case{"$c", 12}, Case{" $C", 12}, Case{"+$C", 12},
        Case{"-$C", -12}, Case{"$7FFFFFFF", INT32_MAX},
        Case{"$80000000", INT32_MIN}, Case{"$FFFFFFFF", -1},
        Case{"-$FFFFFFFF", 1}, Case{"-$80000000", INT32_MIN},
        Case{"$000000000FF", 255}, Case{"$100000000", std::nullopt},
        Case{"$G", std::nullopt}, Case{"$ C", std::nullopt},
        // Nothing may follow the digits, and something must be there.
        Case{"12 ", std::nullopt}, Case{"1.0", std::nullopt},
        Case{"12x", std::nullopt}, Case{"", std::nullopt},
        Case{"   ", std::nullopt}, Case{"+", std::nullopt},
        Case{"-", std::nullopt}, Case{"$", std::nullopt},
        Case{"-$", std::nullopt}, Case{"x", std::nullopt},
        Case{"+-1", std::nullopt}, Case{"- 1", std::nullopt},
        Case{"\t12", std::nullopt}, Case{"1e3", std::nullopt},
        Case{"0x1F", std::nullopt}, Case{"C", std::nullopt}));

}  // namespace
