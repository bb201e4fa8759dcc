/*
 * Hashes runs of bytes to 64 bits: whole, sampled, or handed over in pieces. CheckOf and
 * CheckStream do the same arithmetic, 32-byte blocks through four lanes, then the size, the lanes
 * and the leftover bytes folded in by Mix. A change to a constant or to the order in one must be
 * made in the other, or their values part. Journals carry these values, so such a change also
 * makes existing ones fail their checks.
 */
#include "recfile/checks.h"

#include <algorithm>
#include <bit>

namespace {

// Each step can be undone, so two different inputs never give the same output.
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
  // With 37 bytes, 5 are left and make one word. Zero bytes at the end leave that word unchanged;
  // the size mixed in above tells such runs apart.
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
  // At 64 the samples just meet (0-15, 16-47, 48-63); at 100 they are 0-15, 34-65 and 84-99.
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

namespace {

void Lanes(uint64_t lane[4], const uint8_t* p) {
  for (int j = 0; j < 4; ++j) {
    uint64_t w;
    std::memcpy(&w, p + 8 * static_cast<size_t>(j), 8);
    lane[j] = (lane[j] ^ w) * 0x87C37B91114253D5ull;
    lane[j] ^= lane[j] >> 31;
  }
}

}  // namespace

void CheckStream::Add(const void* bytes, size_t size) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  size_ += size;
  if (held_size_ > 0) {
    const size_t take = std::min(size, sizeof held_ - held_size_);
    std::memcpy(held_ + held_size_, p, take);
    held_size_ += take;
    p += take;
    size -= take;
    // Going on would let the copy at the end overwrite the held bytes.
    if (held_size_ < sizeof held_) return;
    Lanes(lane_, held_);
    held_size_ = 0;
  }
  for (; size >= 32; p += 32, size -= 32) Lanes(lane_, p);
  std::memcpy(held_, p, size);
  held_size_ = size;
}

// Changes no state, so more bytes may be added afterwards.
uint64_t CheckStream::Value() const {
  uint64_t h = Mix(size_);
  for (uint64_t l : lane_) h = Mix(h ^ l);
  uint64_t tail = 0;
  for (size_t j = 0; j < held_size_; ++j) {
    tail |= uint64_t{held_[j]} << (8 * (j % 8));
    if (j % 8 == 7 || j + 1 == held_size_) {
      h = Mix(h ^ tail);
      tail = 0;
    }
  }
  return h;
}

void CheckStream::Save(uint8_t* out) const {
  std::vector<uint8_t> bytes;
  ByteWriter w(bytes);
  for (uint64_t l : lane_) w.U64(l);
  w.U64(size_);
  w.U32(static_cast<uint32_t>(held_size_));
  w.U32(0);
  // 48 bytes of fields, then the 32 held.
  std::memcpy(out, bytes.data(), bytes.size());
  std::memcpy(out + bytes.size(), held_, sizeof held_);
}

bool CheckStream::Load(const uint8_t* in) {
  ByteReader r(in, kStateSize);
  for (uint64_t& l : lane_) l = r.U64();
  size_ = r.U64();
  held_size_ = r.U32();
  const uint32_t spare = r.U32();
  std::memcpy(held_, in + 48, sizeof held_);
  // Add keeps this relation: 50 bytes leave 18 held. On false the fields are already overwritten.
  return held_size_ < sizeof held_ && spare == 0 && size_ % 32 == held_size_;
}
