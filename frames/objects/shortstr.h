// ShortStr: a text of at most 255 bytes that carries its own length, in code
// page 852. Setting one from a longer text cuts it to its declared maximum.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class ShortStr {
 public:
  static constexpr int kMax = 255;

  ShortStr() = default;
  ShortStr(const char* s) { Assign(s); }                  // NOLINT: implicit
  ShortStr(std::string_view s, int max = kMax) { Assign(s, max); }  // NOLINT

  // Replaces the text; cut to max (and to 255) bytes.
  void Assign(std::string_view s, int max = kMax);
  void Append(std::string_view s);
  void Append(char c);
  // Keeps the first n bytes (nothing happens when n >= length).
  void Cut(int n);
  void Clear() { len_ = 0; }

  int Length() const { return len_; }
  bool Empty() const { return len_ == 0; }
  const char* Data() const { return buf_; }
  std::string_view View() const { return std::string_view(buf_, len_); }
  std::string Str() const { return std::string(buf_, len_); }
  // Byte i (0-based).
  uint8_t operator[](int i) const { return static_cast<uint8_t>(buf_[i]); }
  // Position of the first byte c, 0-based, or -1.
  int Find(char c) const;

  bool operator==(const ShortStr& o) const { return View() == o.View(); }
  bool operator==(std::string_view o) const { return View() == o; }

 private:
  uint8_t len_ = 0;
  char buf_[kMax] = {};
};

// A signed number in decimal, no padding, minus sign when negative.
ShortStr IntStr(int64_t v);

// ShortStr + text, cut at 255.
ShortStr operator+(const ShortStr& a, std::string_view b);
