// Writes a data file of the test kit's record layouts (record_layouts.h),
// for the shell tests and benchmarks of --scan:
//
//   scan_sample FILE LAYOUT RECORDS SEED [NUMBER:DAMAGE ...] [+BYTES]
//
// LAYOUT: text, digits, binary or padded; DAMAGE: zeros, ones, fill,
// random, random_quarter, half_shifted or foreign; +BYTES: that many bytes
// of a partial record after the last. Exit code 0, 2 for bad arguments or
// a file that could not be written.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/record_layouts.h"

using platform::testing::Damage;
using platform::testing::DamagedRecord;
using platform::testing::Layout;

namespace {

int Usage() {
  std::fprintf(stderr, "usage: scan_sample FILE LAYOUT RECORDS SEED [NUMBER:DAMAGE ...] [+BYTES]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Usage();
  Layout layout = Layout::kText;
  bool known = false;
  for (Layout l : platform::testing::kLayouts)
    if (platform::testing::LayoutName(l) == argv[2]) layout = l, known = true;
  if (!known) return Usage();
  const long long records = std::atoll(argv[3]);
  const unsigned long long seed = std::strtoull(argv[4], nullptr, 10);
  std::vector<DamagedRecord> damaged;
  long long extra = 0;
  for (int i = 5; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg[0] == '+') {
      extra = std::atoll(arg.c_str() + 1);
      continue;
    }
    const size_t colon = arg.find(':');
    if (colon == std::string::npos) return Usage();
    bool found = false;
    for (Damage d : platform::testing::kDamages) {
      if (platform::testing::DamageName(d) == arg.substr(colon + 1)) {
        damaged.push_back({std::atoll(arg.c_str()), d});
        found = true;
      }
    }
    if (!found) return Usage();
  }
  FILE* f = std::fopen(argv[1], "wb");
  if (f == nullptr) return Usage();
  bool written = true;
  for (long long n = 1; n <= records; ++n) {
    std::string record = platform::testing::MakeRecord(layout, n, seed);
    for (const DamagedRecord& d : damaged)
      if (d.number == n) record = platform::testing::Damaged(layout, n, seed, d.damage);
    written = written && std::fwrite(record.data(), 1, record.size(), f) == record.size();
  }
  const std::string tail(static_cast<size_t>(extra), 'z');
  written = written && std::fwrite(tail.data(), 1, tail.size(), f) == tail.size();
  return std::fclose(f) == 0 && written ? 0 : 2;
}
