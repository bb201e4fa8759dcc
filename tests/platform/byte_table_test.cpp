// A byte looked up in a table of 256 for many bytes at once: the same bytes
// as one at a time, for every value, at every alignment and length.
#include <gtest/gtest.h>

#include <vector>

#include "platform/byte_table.h"

namespace {

TEST(ByteTableTest, TranslatesAsOneByteAtATime) {
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i * 37 + 11);
  std::vector<uint8_t> in(64 + 300);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 131 + (i >> 3));
  for (size_t start = 0; start < 64; ++start) {
    for (size_t count : {0, 1, 63, 64, 65, 128, 255, 300}) {
      std::vector<uint8_t> fast(count + 1, 0xAA), plain(count + 1, 0xAA);
      platform::TranslateBytes(table, &in[start], fast.data(), count);
      platform::TranslateBytesPlain(table, &in[start], plain.data(), count);
      ASSERT_EQ(fast, plain) << start << " " << count;
    }
  }
  // In place.
  std::vector<uint8_t> all(256), want(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i), want[i] = table[i];
  platform::TranslateBytes(table, all.data(), all.data(), all.size());
  EXPECT_EQ(all, want);
}

}  // namespace
