/*
 * Turns the journal's header, window records and block entries into bytes and back. An encoder
 * writes its fields in a fixed order and closes them with a check; its decoder reads the same
 * order, so a field added or resized on one side must change on the other and in the sizes. The
 * decoders fill the caller's object before the check is tested, so what it holds counts only on
 * success. Nothing here touches a file or keeps state between calls.
 */
#include "recfile/journal_format.h"

#include "recfile/checks.h"

namespace {

constexpr size_t kHeaderFixed = 52;  // before the runs
// The 24 are tag 4, n 4, k0 8, to 4 and the number of whole checks 4.
constexpr size_t kEntryFixed = 24 + CheckStream::kStateSize;  // before the checks of the records
constexpr size_t kWholeSize = 24;

// Rounds up to whole pages: 1 gives 4096, 4096 stays, 4097 gives 8192.
size_t Paged(size_t n) { return (n + kJournalPage - 1) / kJournalPage * kJournalPage; }
// 64 places take one word, 65 take two.
size_t BitWords(int32_t n) { return (static_cast<size_t>(n) + 63) / 64; }

}  // namespace

size_t HeaderSize(size_t runs, size_t numbers) {
  return Paged(kHeaderFixed + 8 * runs + 4 * numbers + 8);
}

std::vector<uint8_t> EncodeHeader(const JournalHeader& h) {
  std::vector<uint8_t> out;
  ByteWriter w(out);
  w.Tag("RDJ2");
  w.U32(kJournalVersion);
  w.I32(h.record_size);
  w.I32(h.block_records);
  w.I64(h.length);
  w.I32(h.count);
  w.U32(static_cast<uint32_t>(h.runs.size()));
  w.U32(h.request.form);
  w.U32(static_cast<uint32_t>(h.request.numbers.size()));
  w.U64(h.log_id);
  for (const RemovalRun& r : h.runs) {
    w.I32(r.first);
    w.I32(static_cast<int32_t>(r.count));
  }
  for (int32_t n : h.request.numbers) w.I32(n);
  // The check comes before the padding, so the zeros are not covered by it.
  w.CheckFrom(0);
  w.PadFrom(0, kJournalPage);
  return out;
}

JournalParse DecodeHeader(const uint8_t* bytes, size_t size, JournalHeader* h,
                          size_t* taken) {
  ByteReader r(bytes, size);
  // Its mark, as far as it is there: "RDJ" and the version's digit.
  constexpr char kMark[] = "RDJ2";
  // A short prefix that matches so far goes on to kShort; only a wrong byte decides here. "RDJ1"
  // is another version, "RX" no journal.
  for (size_t i = 0; i < 4 && i < size; ++i) {
    if (bytes[i] == kMark[i]) continue;
    return i == 3 ? JournalParse::kOtherVersion : JournalParse::kNotAJournal;
  }
  if (size < 8) return JournalParse::kShort;
  r.Tag("RDJ2");
  // Tested before the other fields are read, since another version may lay them out differently.
  if (r.U32() != kJournalVersion) return JournalParse::kOtherVersion;
  if (size < kHeaderFixed) return JournalParse::kShort;
  h->record_size = r.I32();
  h->block_records = r.I32();
  h->length = r.I64();
  h->count = r.I32();
  const uint32_t runs = r.U32();
  h->request.form = r.U32();
  const uint32_t numbers = r.U32();
  h->log_id = r.U64();
  // What the counts say must fit in the bytes there are.
  const uint64_t need = kHeaderFixed + 8ull * runs + 4ull * numbers + 8;
  if (need > size) return need > (uint64_t{1} << 40) ? JournalParse::kDamaged : JournalParse::kShort;
  h->runs.clear();
  h->request.numbers.clear();
  for (uint32_t i = 0; i < runs; ++i) {
    const int32_t first = r.I32();
    h->runs.push_back({first, r.I32()});
  }
  for (uint32_t i = 0; i < numbers; ++i) h->request.numbers.push_back(r.I32());
  if (!r.CheckFrom(0)) return JournalParse::kDamaged;
  *taken = Paged(r.at());
  // A matching check does not prove sensible fields. The product is taken in 64 bits; 10 records
  // of 100 bytes need a length of at least 1000, and 1050 passes too.
  if (h->record_size < 1 || h->block_records < 1 || h->count < 1 || h->length < 0 ||
      h->length < int64_t{h->count} * h->record_size || !RunsInOrder(h->runs) ||
      h->runs.back().first + h->runs.back().count > h->count || h->request.form > 3)
    return JournalParse::kDamaged;
  return JournalParse::kOk;
}

void StoreWindowRecord(uint8_t* at, const WindowRecord& w) {
  std::vector<uint8_t> bytes;
  ByteWriter out(bytes);
  out.Tag("RDW2");
  out.U32(w.run);
  out.U32(w.entries);
  out.U32(0);
  out.I64(w.durable);
  out.CheckFrom(0);
  // Built aside and copied over, so a record already in place in a window can be replaced without
  // moving the entries behind it.
  std::memcpy(at, bytes.data(), kWindowRecordSize);
}

bool LoadWindowRecord(const uint8_t* at, size_t size, WindowRecord* w) {
  ByteReader r(at, size);
  if (!r.Tag("RDW2")) return false;
  w->run = r.U32();
  w->entries = r.U32();
  const uint32_t spare = r.U32();
  w->durable = r.I64();
  return r.CheckFrom(0) && spare == 0 && w->run >= 1 && w->durable >= 0;
}

size_t EntrySize(int32_t n, size_t w) {
  return kEntryFixed + 16 * static_cast<size_t>(n) + 8 * BitWords(n) + kWholeSize * w + 8;
}

void EncodeEntry(const BlockEntry& e, std::vector<uint8_t>* out) {
  const size_t from = out->size();
  out->reserve(from + EntrySize(e.n, e.wholes.size()));
  ByteWriter w(*out);
  w.Tag("RDE2");
  w.I32(e.n);
  w.I64(e.k0);
  w.I32(e.to);
  w.U32(static_cast<uint32_t>(e.wholes.size()));
  {
    uint8_t state[CheckStream::kStateSize];
    e.stamp.Save(state);
    // Goes straight into the vector the writer appends to, so it lands right after the first 24
    // bytes.
    out->insert(out->end(), state, state + sizeof state);
  }
  for (int32_t j = 0; j < e.n; ++j) w.U64(e.new_quick[static_cast<size_t>(j)]);
  for (int32_t j = 0; j < e.n; ++j) w.U64(e.old_quick[static_cast<size_t>(j)]);
  for (size_t word = 0; word < BitWords(e.n); ++word) {
    uint64_t bits = 0;
    for (size_t b = 0; b < 64; ++b) {
      const size_t j = word * 64 + b;
      // Place 70 is bit 6 of word 1. Bits past n stay 0.
      if (j < static_cast<size_t>(e.n) && e.old_known[j]) bits |= uint64_t{1} << b;
    }
    w.U64(bits);
  }
  for (const BlockEntry::Whole& f : e.wholes) {
    w.I32(f.j);
    w.U32(f.old_known ? 1 : 0);
    w.U64(f.new_check);
    w.U64(f.old_check);
  }
  // Counted from this entry's own start, as others may stand before it in the vector.
  w.CheckFrom(from);
}

bool DecodeEntry(const uint8_t* bytes, size_t size, BlockEntry* e, size_t* taken) {
  ByteReader r(bytes, size);
  if (!r.Tag("RDE2")) return false;
  e->n = r.I32();
  e->k0 = r.I64();
  e->to = r.I32();
  const uint32_t wholes = r.U32();
  // n is known to be positive before it sizes anything, and the entry must fit in the bytes before
  // the vectors grow to n.
  if (r.failed() || e->n < 1 || e->k0 < 0 || e->to < 0 || wholes > static_cast<uint32_t>(e->n) ||
      EntrySize(e->n, wholes) > size)
    return false;
  if (!e->stamp.Load(bytes + 24)) return false;
  // The stream was loaded from the raw bytes, so the reader has yet to pass it.
  r.SkipTo(24 + CheckStream::kStateSize);
  const auto n = static_cast<size_t>(e->n);
  e->new_quick.resize(n);
  e->old_quick.resize(n);
  e->old_known.assign(n, false);
  for (size_t j = 0; j < n; ++j) e->new_quick[j] = r.U64();
  for (size_t j = 0; j < n; ++j) e->old_quick[j] = r.U64();
  for (size_t word = 0; word < BitWords(e->n); ++word) {
    const uint64_t bits = r.U64();
    for (size_t b = 0; b < 64; ++b)
      if (word * 64 + b < n) e->old_known[word * 64 + b] = (bits >> b) & 1;
  }
  e->wholes.clear();
  for (uint32_t i = 0; i < wholes; ++i) {
    BlockEntry::Whole f;
    f.j = r.I32();
    const uint32_t known = r.U32();
    f.old_known = known == 1;
    f.new_check = r.U64();
    f.old_check = r.U64();
    // j serves as an index into the block, so it must lie in 0 to n - 1.
    if (f.j < 0 || f.j >= e->n || known > 1) return false;
    e->wholes.push_back(f);
  }
  if (!r.CheckFrom(0)) return false;
  *taken = r.at();
  return true;
}
