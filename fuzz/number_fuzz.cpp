// The number reader of the command line, on any text. Besides not failing,
// what it accepts must read back the same when written out again, and
// plain decimal and hexadecimal texts must give the value the C library
// gives them, or be refused exactly when that value does not fit.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "app/number.h"

namespace {

// The text after leading blanks and an optional sign: a sign and digits
// of one base, nothing else. 0 when it is not of that form.
int PlainForm(std::string_view t, bool* negative, std::string_view* digits) {
  t.remove_prefix(std::min(t.find_first_not_of(' '), t.size()));
  *negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    *negative = t[0] == '-';
    t.remove_prefix(1);
  }
  int base = 10;
  if (!t.empty() && t[0] == '$') {
    base = 16;
    t.remove_prefix(1);
  }
  // Up to 15 digits, so that strtoull reads them without overflow.
  if (t.empty() || t.size() > 15) return 0;
  for (char c : t) {
    const bool dec = c >= '0' && c <= '9';
    const bool hex = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!dec && !(base == 16 && hex)) return 0;
  }
  *digits = t;
  return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int32_t value = 0;
  const bool ok = ReadNumber(text, &value);

  if (ok) {
    int32_t again = 0;
    Check(ReadNumber(std::to_string(value), &again) && again == value);
    char hex[16];
    std::snprintf(hex, sizeof hex, "$%X", static_cast<uint32_t>(value));
    Check(ReadNumber(hex, &again) && again == value);
  }

  bool negative = false;
  std::string_view digits;
  const int base = PlainForm(text, &negative, &digits);
  if (base != 0) {
    const uint64_t magnitude =
        std::strtoull(std::string(digits).c_str(), nullptr, base);
    if (base == 10) {
      const int64_t v = negative ? -static_cast<int64_t>(magnitude)
                                 : static_cast<int64_t>(magnitude);
      const bool fits = v >= INT32_MIN && v <= INT32_MAX;
      Check(ok == fits);
      if (fits) Check(value == v);
    } else {
      const bool fits = magnitude <= UINT32_MAX;
      Check(ok == fits);
      const uint32_t pattern = static_cast<uint32_t>(magnitude);
      if (fits) Check(value == static_cast<int32_t>(negative ? 0u - pattern : pattern));
    }
  }
  return 0;
}
