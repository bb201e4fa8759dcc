#include "app/number.h"

namespace {

// Value of a digit in the given base, or -1.
int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') {
    v = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    v = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    v = c - 'A' + 10;
  }
  return v < base ? v : -1;
}

// Reads the digits of text (at least one, nothing else) in base while the
// value stays at most limit.
bool ReadDigits(std::string_view text, int base, uint64_t limit,
                uint64_t* value) {
  if (text.empty()) return false;
  uint64_t v = 0;
  for (char c : text) {
    const int d = DigitValue(c, base);
    if (d < 0) return false;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    if (v > limit) return false;
  }
  *value = v;
  return true;
}

}  // namespace

bool ReadNumber(std::string_view text, int32_t* value) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  text.remove_prefix(first);

  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }

  // Hexadecimal takes all 32 bits as a two's-complement pattern.
  const bool hex = !text.empty() && text.front() == '$';
  if (hex) text.remove_prefix(1);
  const uint64_t limit = hex        ? uint64_t{UINT32_MAX}
                         : negative ? uint64_t{1} << 31
                                    : uint64_t{INT32_MAX};
  uint64_t magnitude = 0;
  if (!ReadDigits(text, hex ? 16 : 10, limit, &magnitude)) return false;
  uint32_t pattern = static_cast<uint32_t>(magnitude);
  if (negative) pattern = 0u - pattern;
  *value = static_cast<int32_t>(pattern);
  return true;
}
