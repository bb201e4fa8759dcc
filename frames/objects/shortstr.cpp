/*
 * Edits length-counted text in a fixed buffer, cutting overlong input silently and writing no
 * terminating zero.
 */
#include "frames/objects/shortstr.h"

#include <algorithm>
#include <cstring>

void ShortStr::Assign(std::string_view s, int max) {
  int n = static_cast<int>(std::min<size_t>(s.size(), kMax));
  // A negative max sets no limit beyond kMax: 300 bytes keep 10 with max 10, but 255 with max -1.
  if (max >= 0 && n > max) n = max;
  if (n < 0) n = 0;
  // memmove lets s be a view into this same buffer.
  if (n > 0) std::memmove(buf_, s.data(), static_cast<size_t>(n));
  len_ = static_cast<uint8_t>(n);
}

void ShortStr::Append(std::string_view s) {
  int room = kMax - len_;
  // At length 250 there is room for 5, so appending 8 bytes adds the first 5.
  int n = static_cast<int>(std::min<size_t>(s.size(), room));
  if (n > 0) std::memmove(buf_ + len_, s.data(), static_cast<size_t>(n));
  len_ = static_cast<uint8_t>(len_ + n);
}

void ShortStr::Append(char c) {
  if (len_ < kMax) buf_[len_++] = c;
}

void ShortStr::Cut(int n) {
  if (n < 0) n = 0;
  if (n < len_) len_ = static_cast<uint8_t>(n);
}

int ShortStr::Find(char c) const {
  for (int i = 0; i < len_; ++i)
    if (buf_[i] == c) return i;
  return -1;
}

ShortStr IntStr(int64_t v) { return ShortStr(std::to_string(v)); }

ShortStr operator+(const ShortStr& a, std::string_view b) {
  ShortStr r = a;
  r.Append(b);
  return r;
}
