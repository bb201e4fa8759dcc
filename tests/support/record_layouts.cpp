/*
 * Builds 1024-byte ledger records in memory, well formed or damaged, and joins them into whole
 * files. MakeRecord seeds one generator from layout, number and seed and hands it to one of four
 * builders, which fill a fixed-size string by offset through Put, PutRight and PutBinary. The
 * builders take their draws in sequence, so adding or removing one changes the fields filled after
 * it. Damaged rebuilds a record before spoiling it, and MakeFile lays such records over the good
 * ones. The only shared state is the word lists, built on first use.
 */
#include "tests/support/record_layouts.h"

#include <cstdio>
#include <cstring>

#include "platform/cp852.h"

namespace platform::testing {

namespace {

constexpr int kBytes = kLayoutRecordBytes;

// splitmix64: the numbers of one record from its layout, number and seed.
class Rng {
 public:
  // The layout goes into the top byte and the number is spread by an odd multiplier, so
  // neighbouring records start from distant states. A salt opens a second stream for the same
  // record; 0 leaves the state as it is.
  Rng(uint64_t seed, int layout, int64_t number, uint64_t salt = 0)
      : state_(seed * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(layout) << 56) ^
               static_cast<uint64_t>(number) * 0xD1B54A32D192ED03ull ^ salt) {}
  uint64_t Next() {
    // Only this fixed step changes the state; the mixing below works on a copy and shapes the
    // output alone.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 <= n < bound.
  int64_t Below(int64_t bound) { return static_cast<int64_t>(Next() % static_cast<uint64_t>(bound)); }
  // Below(100) gives 0 to 99, so Chance(30) holds for 0 to 29. It takes one draw whatever the
  // answer.
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  uint64_t state_;
};

// Words of the ledger's texts, turned into code page 852 once.
struct Words {
  std::vector<std::string> names, firms, streets, towns, words;
  // Code page 852 has one byte per letter, so string sizes count characters and a cut can't split
  // a letter: "Łódź" is 7 bytes in UTF-8 but 4 here.
  static std::vector<std::string> Cp852(std::initializer_list<const char*> utf8) {
    std::vector<std::string> out;
    for (const char* w : utf8) out.push_back(Utf8ToCp852(w));
    return out;
  }
  Words()
      : names(Cp852({"Kowalski", "Nowak", "Wiśniewski", "Wójcik", "Kowalczyk", "Kamiński",
                     "Lewandowski", "Zieliński", "Szymański", "Woźniak", "Dąbrowski",
                     "Kozłowski", "Jankowski", "Mazur", "Kwiatkowski", "Krawczyk",
                     "Piotrowski", "Grabowski", "Nowakowski", "Pawłowski", "Michalski",
                     "Żak", "Król", "Wieczorek", "Jabłoński", "Wróbel", "Zając", "Ślusarz"})),
        firms(Cp852({"Sp. z o.o.", "S.A.", "s.c.", "P.H.U.", "Zakład Usług", "Hurtownia",
                     "Przedsiębiorstwo", "Firma Handlowa", "Spółdzielnia", "Usługi Transportowe"})),
        streets(Cp852({"Długa", "Krótka", "Mickiewicza", "Słowackiego", "Kościuszki",
                       "Piłsudskiego", "Żeromskiego", "Łąkowa", "Polna", "Ogrodowa",
                       "Leśna", "Świętokrzyska", "Grunwaldzka", "3 Maja"})),
        towns(Cp852({"Warszawa", "Kraków", "Łódź", "Wrocław", "Poznań", "Gdańsk", "Szczecin",
                     "Bydgoszcz", "Lublin", "Białystok", "Katowice", "Gdynia", "Częstochowa",
                     "Radom", "Toruń", "Kielce", "Rzeszów", "Gliwice", "Zabrze", "Olsztyn"})),
        words(Cp852({"zakup", "towaru", "materiałów", "usługi", "transportowej", "sprzedaż",
                     "wynagrodzenie", "opłata", "za", "energię", "czynsz", "biuro", "paliwo",
                     "naprawa", "samochodu", "faktura", "korekta", "zwrot", "prowizja",
                     "szkolenie", "pracowników", "reklama", "w", "prasie", "telefon",
                     "internet", "środki", "czystości", "części", "zamiennych", "ubezpieczenie",
                     "leasing", "odsetki", "składka", "ZUS", "podatek", "dzierżawa", "gruntu"})) {}
};

const Words& TheWords() {
  // Made at the first call and kept until the program ends, so references that Pick returns into
  // these lists stay valid.
  static const Words words;
  return words;
}

// The list must not be empty, since Below would then divide by zero.
const std::string& Pick(Rng& rng, const std::vector<std::string>& list) {
  return list[static_cast<size_t>(rng.Below(static_cast<int64_t>(list.size())))];
}

// Words of the list joined by blanks while they fit in `max` (at least one
// word, cut at max); most texts are short, a few run long.
std::string Sentence(Rng& rng, const std::vector<std::string>& list, int max) {
  // One to three words, then one more for as long as a 45% chance holds. The count has no ceiling
  // of its own; `max` ends the text.
  int words = 1 + static_cast<int>(rng.Below(3));
  while (rng.Chance(45)) ++words;
  std::string s = Pick(rng, list);
  for (int i = 1; i < words; ++i) {
    const std::string& w = Pick(rng, list);
    // The 1 is the joining blank: with max 79 and 70 characters so far, a word of 8 still fits and
    // one of 9 ends the sentence, even if a later word would be shorter.
    if (static_cast<int>(s.size() + 1 + w.size()) > max) break;
    s += " " + w;
  }
  return s.substr(0, static_cast<size_t>(max));
}

// With the present lists the longest result is 19 + 1 + 11 + 3 + 11 = 45 characters, so the fields
// of 50 and more hold it whole and Put cuts it in the 40-byte ones.
std::string Firm(Rng& rng) {
  const Words& w = TheWords();
  std::string s = Pick(rng, w.names);
  if (rng.Chance(60)) s = Pick(rng, w.firms) + " " + s;
  if (rng.Chance(30)) s += " i " + Pick(rng, w.names);
  return s;
}

std::string Address(Rng& rng) {
  const Words& w = TheWords();
  char tail[64];
  // The blanks at both ends separate the street and the town. Zero padding keeps the postcode's
  // shape: 5 and 7 give "05-007".
  std::snprintf(tail, sizeof tail, " %d/%d, %02d-%03d ", static_cast<int>(1 + rng.Below(150)),
                static_cast<int>(1 + rng.Below(40)), static_cast<int>(rng.Below(100)),
                static_cast<int>(rng.Below(1000)));
  return "ul. " + Pick(rng, w.streets) + tail + Pick(rng, w.towns);
}

// An amount in grosze: mostly small, now and then large.
int64_t Amount(Rng& rng) {
  // Starts below 1000.00. Both factors can apply, so the largest amount is 99999 * 1000 = 99999000
  // grosze, which fits the 4-byte fields and, as "999990.00", the 12-character ones.
  int64_t a = rng.Below(100000);
  if (rng.Chance(20)) a *= 10;
  if (rng.Chance(5)) a *= 100;
  return a;
}

// Puts text at an offset: left in a field of `width`, the rest `pad`.
void Put(std::string& r, int at, int width, const std::string& text, char pad = ' ') {
  // Writes the whole field every time, cutting longer text at `width`. The field must lie inside
  // the record, as nothing here checks the offsets.
  for (int i = 0; i < width; ++i)
    r[static_cast<size_t>(at + i)] = i < static_cast<int>(text.size()) ? text[static_cast<size_t>(i)] : pad;
}

// Right in the field, blanks in front.
void PutRight(std::string& r, int at, int width, const std::string& text) {
  // "42" in a field of 6 gets four blanks. Text wider than the field gets none, and Put then keeps
  // its first `width` characters.
  const int lead = width - static_cast<int>(text.size());
  Put(r, at, width, std::string(static_cast<size_t>(lead > 0 ? lead : 0), ' ') + text);
}

// Takes up to three %lld conversions; arguments the format doesn't use are ignored. The casts
// matter because int64_t need not be long long on every platform.
std::string Format(const char* format, int64_t a, int64_t b = 0, int64_t c = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, static_cast<long long>(a), static_cast<long long>(b),
                static_cast<long long>(c));
  return buf;
}

std::string Money(int64_t grosze) {
  // 12305 becomes "123.05". The amount must not be negative, since the remainder would carry a
  // sign of its own.
  return Format("%lld.%02lld", grosze / 100, grosze % 100);
}

void PutBinary(std::string& r, int at, uint64_t value, int bytes) {
  // Lowest byte first on any host: 1000 in 4 bytes is E8 03 00 00. Higher bytes that don't fit are
  // dropped, and `bytes` may be at most 8.
  for (int i = 0; i < bytes; ++i) r[static_cast<size_t>(at + i)] = static_cast<char>(value >> (8 * i));
}

int Day(Rng& rng) { return 1 + static_cast<int>(rng.Below(31)); }

std::string TextRecord(int64_t n, Rng& rng) {
  const Words& w = TheWords();
  std::string r(kBytes, ' ');
  PutRight(r, 0, 6, Format("%lld", n));
  Put(r, 7, 10, Format("2019-03-%02lld", Day(rng)));
  Put(r, 18, 20, Format("FV/%lld/%lld/2019", 1 + rng.Below(900), 1 + rng.Below(12)));
  Put(r, 38, 50, Firm(rng));
  Put(r, 88, 60, Address(rng));
  Put(r, 148, 120, Sentence(rng, w.words, 120));
  for (int col = 0; col < 8; ++col) {
    // An empty column draws no amount, so the draws for everything after it move up.
    const bool empty = rng.Chance(40);
    PutRight(r, 268 + col * 14, 14, empty ? "" : Money(Amount(rng)));
  }
  if (rng.Chance(10)) Put(r, 380, 100, Sentence(rng, w.words, 100));
  // Four entries of the record's history: a date, an amount, what was done
  // and a code of digits.
  for (int h = 0; h < 4; ++h) {
    // Entries start at 512, 640, 768 and 896, and the last slot ends exactly at 1024.
    const int at = 512 + h * 128;
    // The first entry is always there; the others are left blank with a chance of 25, 50 and 75%,
    // each on its own, so gaps can occur between entries.
    if (h > 0 && rng.Chance(25 * h)) continue;
    Put(r, at, 10, Format("2019-%02lld-%02lld", 1 + rng.Below(12), Day(rng)));
    PutRight(r, at + 10, 14, Money(Amount(rng)));
    Put(r, at + 26, 80, Sentence(rng, w.words, 80));
    Put(r, at + 108, 8, Format("%08lld", rng.Below(100000000)));
  }
  return r;
}

std::string DigitsRecord(int64_t n, Rng& rng) {
  const Words& w = TheWords();
  std::string r(kBytes, '\0');
  Put(r, 0, 8, Format("%08lld", n));
  Put(r, 8, 8, Format("201903%02lld", Day(rng)));
  Put(r, 16, 10, Format("%010lld", rng.Below(10000000000LL)));
  for (int f = 0; f < 40; ++f) {
    const int64_t a = rng.Chance(30) ? 0 : Amount(rng);
    // A sign and 12 digits fill the 13 bytes, as in "+000000000005", and the 40 fields end at 548,
    // where the flags begin. A zero amount can carry a minus.
    Put(r, 28 + f * 13, 13, Format(rng.Chance(3) ? "-%012lld" : "+%012lld", a));
  }
  for (int f = 0; f < 20; ++f) r[static_cast<size_t>(548 + f)] = rng.Chance(70) ? 'T' : 'N';
  // The name has 35 bytes after the number and its blank. When it fills them, the zero byte that
  // ends it is the untouched one at 640.
  Put(r, 600, 40, Format("%04lld", 1 + rng.Below(9999)) + " " + Firm(rng), '\0');
  Put(r, 800, 80, Sentence(rng, w.words, 79), '\0');
  Put(r, 960, 6, Format("%06lld", rng.Below(1000000)));
  return r;
}

std::string BinaryRecord(int64_t n, Rng& rng) {
  const Words& w = TheWords();
  std::string r(kBytes, '\0');
  PutBinary(r, 0, static_cast<uint64_t>(n), 4);
  PutBinary(r, 4, static_cast<uint64_t>(43524 + rng.Below(31)), 4);
  PutBinary(r, 8, static_cast<uint64_t>(Amount(rng)), 8);
  // The cast keeps the two's complement pattern, and all 8 bytes are stored, so the field reads
  // back as a signed number: -1 is eight bytes of FF.
  PutBinary(r, 16, static_cast<uint64_t>(rng.Chance(10) ? -Amount(rng) : Amount(rng)), 8);
  const double rates[] = {0.23, 0.08, 0.05, 0.0};
  uint64_t bits;
  // Copies the bit pattern of the double; a cast would turn 0.23 into 0.
  std::memcpy(&bits, &rates[rng.Below(4)], 8);
  PutBinary(r, 24, bits, 8);
  PutBinary(r, 32, static_cast<uint64_t>(rng.Below(256)), 2);
  PutBinary(r, 34, static_cast<uint64_t>(1 + rng.Below(40)), 2);
  // Cut before storing so that the 60-byte field keeps a final zero byte and the length written at
  // 96 matches the stored text.
  const std::string name = Firm(rng).substr(0, 59);
  Put(r, 36, 60, name, '\0');
  PutBinary(r, 96, name.size(), 2);
  for (int c = 0; c < 32; ++c) {
    // A skipped slot keeps its 8 zero bytes, so runs of zeros appear between the counters.
    if (rng.Chance(30)) continue;
    PutBinary(r, 98 + c * 8, static_cast<uint64_t>(rng.Below(5000)), 4);
    PutBinary(r, 102 + c * 8, static_cast<uint64_t>(Amount(rng)), 4);
  }
  for (int c = 0; c < 16; ++c) PutBinary(r, 512 + c * 8, static_cast<uint64_t>(Amount(rng)), 8);
  Put(r, 640, 80, Sentence(rng, w.words, 79), '\0');
  Put(r, 900, 10, Format("2019-03-%02lld", Day(rng)));
  PutBinary(r, 912, static_cast<uint64_t>(1 + rng.Below(100000)), 4);
  PutBinary(r, 1020, rng.Next(), 4);
  return r;
}

std::string PaddedRecord(int64_t n, Rng& rng) {
  const Words& w = TheWords();
  std::string r(kBytes, '\0');
  Put(r, 0, 4, "KPR1");
  PutBinary(r, 4, static_cast<uint64_t>(n), 4);
  Put(r, 8, 11, Format("%02lld.03.2019", Day(rng)), '\0');
  Put(r, 20, 24, Format("%lld/%lld/2019", 1 + rng.Below(900), 1 + rng.Below(12)), '\0');
  Put(r, 44, 64, Firm(rng), '\0');
  Put(r, 108, 64, Address(rng), '\0');
  Put(r, 172, 100, Sentence(rng, w.words, 99), '\0');
  for (int c = 0; c < 10; ++c) PutBinary(r, 272 + c * 8, static_cast<uint64_t>(Amount(rng)), 8);
  // These amounts are drawn afresh; they don't repeat the binary ones above.
  for (int c = 0; c < 10; ++c) PutRight(r, 352 + c * 12, 12, Money(Amount(rng)));
  Put(r, 480, 80, Sentence(rng, w.words, 79), '\0');
  for (int c = 0; c < 6; ++c) PutBinary(r, 560 + c * 4, static_cast<uint64_t>(rng.Below(1000)), 4);
  Put(r, 600, 40, Firm(rng), '\0');
  // 640-991 reserved: zero bytes; a trailer of digits and a mark.
  Put(r, 992, 16, Format("%016lld", rng.Below(10000000000000000LL)));
  // Fourteen characters reach 1022, leaving exactly the last two bytes for the line end.
  Put(r, 1008, 14, "KONIEC REKORDU");
  r[1022] = '\r';
  r[1023] = '\n';
  return r;
}

}  // namespace

std::string_view LayoutName(Layout layout) {
  switch (layout) {
    case Layout::kText:
      return "text";
    case Layout::kDigits:
      return "digits";
    case Layout::kBinary:
      return "binary";
    // Also catches a layout added later, which needs a case here and in MakeRecord to be told from
    // the padded one.
    default:
      return "padded";
  }
}

std::string_view DamageName(Damage damage) {
  switch (damage) {
    case Damage::kZeros:
      return "zeros";
    case Damage::kOnes:
      return "ones";
    case Damage::kFill:
      return "fill";
    case Damage::kRandom:
      return "random";
    case Damage::kRandomQuarter:
      return "random_quarter";
    case Damage::kHalfShifted:
      return "half_shifted";
    default:
      return "foreign";
  }
}

// Sets *byte only when it returns true; otherwise the caller's value stays.
bool Repeats(Damage damage, uint8_t* byte) {
  switch (damage) {
    case Damage::kZeros:
      *byte = 0x00;
      return true;
    case Damage::kOnes:
      *byte = 0xFF;
      return true;
    case Damage::kFill:
      *byte = 0xF6;
      return true;
    default:
      return false;
  }
}

std::string MakeRecord(Layout layout, int64_t number, uint64_t seed) {
  Rng rng(seed, static_cast<int>(layout), number);
  switch (layout) {
    case Layout::kText:
      return TextRecord(number, rng);
    case Layout::kDigits:
      return DigitsRecord(number, rng);
    case Layout::kBinary:
      return BinaryRecord(number, rng);
    default:
      return PaddedRecord(number, rng);
  }
}

std::string Damaged(Layout layout, int64_t number, uint64_t seed, Damage damage) {
  uint8_t byte = 0;
  // These damages ignore layout, number and seed, and never reach the switch below.
  if (Repeats(damage, &byte)) return std::string(kBytes, static_cast<char>(byte));
  std::string r = MakeRecord(layout, number, seed);
  // Without the salt this generator would repeat the very draws that filled the record.
  Rng rng(seed, static_cast<int>(layout), number, 0xDA3A6E);
  switch (damage) {
    case Damage::kRandom:
      for (char& c : r) c = static_cast<char>(rng.Next());
      break;
    case Damage::kRandomQuarter: {
      // The start is 0 to 768, so the 256 bytes can touch the record's end but not pass it.
      const int64_t at = rng.Below(kBytes - kBytes / 4 + 1);
      for (int64_t i = at; i < at + kBytes / 4; ++i) r[static_cast<size_t>(i)] = static_cast<char>(rng.Next());
      break;
    }
    case Damage::kHalfShifted: {
      // From byte 549 on, the source lies in the second half itself. Without the copy, those reads
      // would find bytes already moved, and the same 37 would repeat to the end.
      const std::string before = r;
      for (int i = kBytes / 2; i < kBytes; ++i) r[static_cast<size_t>(i)] = before[static_cast<size_t>(i - 37)];
      break;
    }
    default: {
      // The next layout, with the last wrapping to the first: (3 + 1) % 4 = 0. This needs the enum
      // values to match the order of kLayouts.
      const Layout other = kLayouts[(static_cast<int>(layout) + 1) % 4];
      r = MakeRecord(other, number, seed + 1);
      break;
    }
  }
  return r;
}

std::string MakeFile(Layout layout, int64_t count, uint64_t seed,
                     const std::vector<DamagedRecord>& damaged) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(count * kBytes));
  for (int64_t n = 1; n <= count; ++n) bytes += MakeRecord(layout, n, seed);
  for (const DamagedRecord& d : damaged) {
    // Numbers outside the file are passed over silently.
    if (d.number < 1 || d.number > count) continue;
    // The replacement has the same length, so later offsets hold: record 3 starts at 2048. If a
    // number is listed twice the last damage stands alone, because Damaged starts from a fresh
    // record.
    bytes.replace(static_cast<size_t>((d.number - 1) * kBytes), kBytes,
                  Damaged(layout, d.number, seed, d.damage));
  }
  return bytes;
}

}  // namespace platform::testing
