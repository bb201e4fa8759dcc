// Checks of records (64-bit hashes) and the little-endian byte form the
// journal is written in: one encoder and one decoder for every field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// The 64-bit check of a run of bytes: all of them count.
uint64_t CheckOf(const void* bytes, size_t size);
// The quick check of a record: of its first and last 16 bytes and the 32
// around its middle (where a record split across two disk sectors
// changes). Cheap enough for every record a pass reads; where two records
// share it, only their whole checks tell them apart.
uint64_t QuickCheckOf(const void* record, size_t size);

// The check of a run of bytes handed over in pieces of any size: the same
// for the same bytes however they are cut. Of a whole file, say, read a
// block at a time.
class CheckStream {
 public:
  void Add(const void* bytes, size_t size);
  uint64_t Value() const;
  uint64_t size() const { return size_; }
  // Its state in 80 bytes, and back: a stream stopped in one run goes on
  // in another.
  static constexpr size_t kStateSize = 80;
  void Save(uint8_t* out) const;
  bool Load(const uint8_t* in);

 private:
  uint64_t lane_[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                       0x85EBCA77C2B2AE63ull};
  uint8_t held_[32] = {};
  size_t held_size_ = 0;
  uint64_t size_ = 0;
};

// Little-endian fields appended to a buffer.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U64(uint64_t v) {
    U32(static_cast<uint32_t>(v));
    U32(static_cast<uint32_t>(v >> 32));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
  // A byte at a time: GCC 12's optimiser takes a range inserted into an
  // empty vector for a write past its end (-Wstringop-overflow).
  void Tag(std::string_view four) {
    for (const char c : four) out_.push_back(static_cast<uint8_t>(c));
  }
  // A length (u32) and the bytes.
  void Text(std::string_view text) {
    U32(static_cast<uint32_t>(text.size()));
    for (const char c : text) out_.push_back(static_cast<uint8_t>(c));
  }
  // Zeros up to a multiple of `unit` bytes from `from`.
  void PadFrom(size_t from, size_t unit) {
    while ((out_.size() - from) % unit != 0) out_.push_back(0);
  }
  // The check of the bytes from `from` on, appended.
  void CheckFrom(size_t from) { U64(CheckOf(out_.data() + from, out_.size() - from)); }
  size_t size() const { return out_.size(); }

 private:
  std::vector<uint8_t>& out_;
};

// Little-endian fields read from bytes; reading past the end sets failed()
// and gives zeros.
class ByteReader {
 public:
  ByteReader(const uint8_t* bytes, size_t size) : p_(bytes), size_(size) {}
  uint32_t U32() {
    uint32_t v = 0;
    if (!Need(4)) return 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | p_[at_ + static_cast<size_t>(i)];
    at_ += 4;
    return v;
  }
  uint64_t U64() {
    const uint64_t lo = U32();
    return lo | (uint64_t{U32()} << 32);
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  int64_t I64() { return static_cast<int64_t>(U64()); }
  // A length (u32) and that many bytes, at most `most`.
  std::string Text(size_t most) {
    const uint32_t n = U32();
    if (failed_ || n > most || !Need(n)) {
      failed_ = true;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(p_ + at_), n);
    at_ += n;
    return s;
  }
  bool Tag(std::string_view four) {
    if (!Need(4)) return false;
    const bool same = std::memcmp(p_ + at_, four.data(), 4) == 0;
    at_ += 4;
    return same;
  }
  // Whether the next 8 bytes are the check of everything from `from` up
  // to here.
  bool CheckFrom(size_t from) {
    const size_t end = at_;
    const uint64_t check = U64();
    return !failed_ && end >= from && check == CheckOf(p_ + from, end - from);
  }
  void SkipTo(size_t at) {
    if (at > size_) failed_ = true;
    at_ = at > size_ ? size_ : at;
  }
  size_t at() const { return at_; }
  size_t left() const { return size_ - at_; }
  bool failed() const { return failed_; }

 private:
  bool Need(size_t n) {
    if (failed_ || size_ - at_ < n) {
      failed_ = true;
      return false;
    }
    return true;
  }
  const uint8_t* p_;
  size_t size_;
  size_t at_ = 0;
  bool failed_ = false;
};
