// The terminal key and mouse decoder on any bytes, fed in pieces at times
// the input chooses. Besides not failing: every entry it gives is one a PC
// could give (a mouse position on the screen's side of 0, only the three
// buttons), and pieces fed at one moment decode as the same bytes fed at
// once do: a read of the terminal may cut a sequence anywhere.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "platform/vt/vt_keys.h"

namespace {

struct Taken {
  std::vector<uint32_t> keys;  // word << 8 | shift
  std::vector<platform::MouseEntry> mice;
};

void TakeAll(platform::VtKeyDecoder& d, int64_t now, Taken& t) {
  platform::KeyEntry k;
  while (d.PollKey(now, &k)) t.keys.push_back(uint32_t{k.word} << 8 | k.shift);
  platform::MouseEntry m;
  while (d.PollMouse(now, &m)) {
    Check(m.col >= 0 && m.row >= 0 && (m.buttons & ~7u) == 0);
    t.mice.push_back(m);
  }
}

bool Same(const Taken& a, const Taken& b) {
  if (a.keys != b.keys || a.mice.size() != b.mice.size()) return false;
  for (size_t i = 0; i < a.mice.size(); ++i) {
    const auto& x = a.mice[i];
    const auto& y = b.mice[i];
    if (x.col != y.col || x.row != y.row || x.buttons != y.buttons) return false;
  }
  return true;
}

}  // namespace

// Input: pieces, each a header byte (low 6 bits: its length; the top bits:
// whether the clock moves on before it) and its bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> pieces;
  std::vector<int> waits;
  for (size_t i = 0; i < size;) {
    const uint8_t head = data[i++];
    const size_t len = std::min<size_t>(head & 0x3F, size - i);
    pieces.emplace_back(reinterpret_cast<const char*>(data + i), len);
    waits.push_back((head >> 6) * 20);  // 0, 20, 40 or 60 ms
    i += len;
  }

  // At the times the input says, taking what is ready after each piece.
  {
    platform::VtKeyDecoder d;
    int64_t now = 1000;
    Taken t;
    for (size_t i = 0; i < pieces.size(); ++i) {
      now += waits[i];
      d.Feed(pieces[i], now);
      d.KeyWaiting(now);
      TakeAll(d, now, t);
    }
    TakeAll(d, now + 1000, t);
    Check(!d.KeyWaiting(now + 2000));
  }

  // All at one moment: in pieces, or at once, the same entries.
  std::string all;
  for (const std::string& p : pieces) all += p;
  Taken split, whole;
  {
    platform::VtKeyDecoder d;
    for (const std::string& p : pieces) {
      d.Feed(p, 1000);
      TakeAll(d, 1000, split);
    }
    TakeAll(d, 2000, split);
  }
  {
    platform::VtKeyDecoder d;
    d.Feed(all, 1000);
    TakeAll(d, 1000, whole);
    TakeAll(d, 2000, whole);
  }
  Check(Same(split, whole));
  return 0;
}
