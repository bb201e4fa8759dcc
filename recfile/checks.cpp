#include "recfile/checks.h"

#include <bit>

namespace {

uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

}  // namespace

// Four independent lanes of 8-byte words, so that the processor works on
// them side by side, mixed together at the end.
uint64_t CheckOf(const void* bytes, size_t size) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint64_t lane[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                      0x85EBCA77C2B2AE63ull};
  size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    for (int j = 0; j < 4; ++j) {
      uint64_t w;
      std::memcpy(&w, p + i + 8 * static_cast<size_t>(j), 8);
      lane[j] = (lane[j] ^ w) * 0x87C37B91114253D5ull;
      lane[j] ^= lane[j] >> 31;
    }
  }
  uint64_t h = Mix(size);
  for (uint64_t l : lane) h = Mix(h ^ l);
  uint64_t tail = 0;
  for (size_t j = 0; i + j < size; ++j) {
    tail |= uint64_t{p[i + j]} << (8 * (j % 8));
    if (j % 8 == 7 || i + j + 1 == size) {
      h = Mix(h ^ tail);
      tail = 0;
    }
  }
  return h;
}

uint64_t QuickCheckOf(const void* record, size_t size) {
  if (size < 64) return CheckOf(record, size);
  const auto* p = static_cast<const uint8_t*>(record);
  // Eight words: two at the start, four around the middle, two at the end,
  // in two lanes.
  uint64_t w[8];
  std::memcpy(w, p, 16);
  std::memcpy(w + 2, p + size / 2 - 16, 32);
  std::memcpy(w + 6, p + size - 16, 16);
  uint64_t a = 0x9E3779B97F4A7C15ull ^ size, b = 0xC2B2AE3D27D4EB4Full;
  for (int i = 0; i < 8; i += 2) {
    a = std::rotl((a ^ w[i]) * 0x87C37B91114253D5ull, 29);
    b = std::rotl((b ^ w[i + 1]) * 0x4CF5AD432745937Full, 31);
  }
  return Mix(a ^ Mix(b));
}
