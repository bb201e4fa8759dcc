/*
 * Finds records that look unlike the rest while keeping only counts and a bounded set of
 * candidates. LookAt and LookAgain turn bytes into a Part and leave the scan itself alone; Take
 * merges the parts, and EndRound turns the counts into the usual_ masks that the next looks
 * compare with. Within a round the looks come first, then the Takes in file order, then EndRound;
 * Finish comes once, at the end.
 */
#include "recfile/scan/file_scan.h"

#include <algorithm>
#include <cstring>

namespace scan {

void Part::Clear() {
  columns = Columns();
  candidates.clear();
  unreadable.clear();
}

FileScan::FileScan(size_t max_candidates) : max_candidates_(max_candidates) {
  // With all bits set no class is odd, so OddCount gives 0 until EndRound has learned the usual
  // kinds.
  for (uint8_t& u : usual_) u = 0xFF;
}

void FileScan::Keep(const uint8_t* record, int64_t number, Part* part) const {
  Candidate& c = part->candidates.emplace_back();
  c.number = number;
  std::memcpy(c.bytes.data(), record, kRecordBytes);
}

void FileScan::LookAt(const uint8_t* records, int32_t count, int64_t first_number,
                      Part* part) const {
  Tally tally;
  alignas(64) uint8_t classes[kRecordBytes];
  const bool judging = !learning_ && columns_.Telling();
  for (int32_t r = 0; r < count; ++r) {
    const uint8_t* record = records + static_cast<int64_t>(r) * kRecordBytes;
    ClassesOf(record, classes);
    // The sample goes by record number, not by place in the chunk: records 4, 8, 12 and so on, 512
    // of a full chunk of 2048.
    if (learning_ || (first_number + r) % kCountEvery == 0) tally.Add(classes, &part->columns);
    // While learning nothing is kept, since LookAgain follows. With telling columns the odd
    // offsets or one repeated byte decide; with too few records counted, only the repeated byte
    // does.
    if (judging ? OddCount(classes, usual_) >= kCandidateOdd || RepeatedByte(record)
                : !learning_ && RepeatedByte(record))
      Keep(record, first_number + r, part);
  }
  tally.CarryInto(&part->columns);
}

void FileScan::LookAgain(const uint8_t* records, int32_t count, int64_t first_number,
                         Part* part) const {
  // Counts nothing, as LookAt has already put these records into the columns.
  alignas(64) uint8_t classes[kRecordBytes];
  for (int32_t r = 0; r < count; ++r) {
    const uint8_t* record = records + static_cast<int64_t>(r) * kRecordBytes;
    ClassesOf(record, classes);
    if (OddCount(classes, usual_) >= kCandidateOdd || RepeatedByte(record))
      Keep(record, first_number + r, part);
  }
}

void FileScan::Take(Part* part) {
  columns_.Add(part->columns);
  for (Candidate& c : part->candidates) candidates_.push_back(c);
  unreadable_.insert(unreadable_.end(), part->unreadable.begin(), part->unreadable.end());
  // Emptied at once, because the same part serves the second look of the first round; counts left
  // in it would be added twice.
  part->Clear();
  if (candidates_.size() > max_candidates_) Prune();
}

void FileScan::EndRound() {
  columns_.UsualClasses(usual_);
  learning_ = false;
}

// Keeps the candidates that still look odd against the columns as they are
// now; past the most it keeps, those with the most odd offsets (and every
// repeated byte first), in the order of the file.
void FileScan::Prune() {
  alignas(64) uint8_t usual[kRecordBytes];
  columns_.UsualClasses(usual);
  struct Scored {
    int odd;
    bool repeated;
    size_t index;
  };
  std::vector<Scored> scored;
  alignas(64) uint8_t classes[kRecordBytes];
  for (size_t i = 0; i < candidates_.size(); ++i) {
    ClassesOf(candidates_[i].bytes.data(), classes);
    const int odd = OddCount(classes, usual);
    const bool repeated = RepeatedByte(candidates_[i].bytes.data());
    if (repeated || odd >= kCandidateOdd) scored.push_back({odd, repeated, i});
  }
  if (scored.size() > max_candidates_) {
    // Set only when records that still look odd are dropped for room, not for those that have
    // become usual meanwhile.
    overflowed_ = true;
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
      if (a.repeated != b.repeated) return a.repeated;
      return a.odd > b.odd;
    });
    scored.resize(max_candidates_);
    std::sort(scored.begin(), scored.end(),
              [](const Scored& a, const Scored& b) { return a.index < b.index; });
  }
  std::vector<Candidate> kept;
  kept.reserve(scored.size());
  for (const Scored& s : scored) kept.push_back(candidates_[s.index]);
  candidates_.swap(kept);
}

std::vector<Finding> FileScan::Finish() {
  alignas(64) uint8_t usual[kRecordBytes];
  columns_.UsualClasses(usual);
  std::vector<Finding> found;
  for (const Candidate& c : candidates_) {
    Finding f;
    f.number = c.number;
    // Candidates came in at 20 odd offsets, below the 40 or more of ListedOdd, so that columns
    // that have changed since then do not lose them.
    if (Judge(c.bytes.data(), usual, columns_.records, &f)) found.push_back(f);
  }
  for (int64_t number : unreadable_) {
    Finding f;
    f.number = number;
    f.reason = Reason::kUnreadable;
    f.odd = kRecordBytes;
    found.push_back(f);
  }
  std::sort(found.begin(), found.end(),
            [](const Finding& a, const Finding& b) { return a.number < b.number; });
  return found;
}

std::vector<Finding> ScanInRounds(const uint8_t* records, int64_t count, int chunks_per_round) {
  FileScan scan;
  std::vector<Part> parts(static_cast<size_t>(chunks_per_round));
  // With two chunks a round, 10 000 records make rounds of 4096, 4096 and 1808. chunks_per_round
  // must be at least 1, or next would never advance.
  for (int64_t next = 0; next < count;) {
    struct Chunk {
      int64_t first;
      int32_t count;
    };
    std::vector<Chunk> chunks;
    for (int i = 0; i < chunks_per_round && next < count; ++i) {
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(FileScan::kChunkRecords, count - next));
      chunks.push_back({next, n});
      next += n;
    }
    for (size_t i = 0; i < chunks.size(); ++i)
      scan.LookAt(records + chunks[i].first * kRecordBytes, chunks[i].count, chunks[i].first + 1,
                  &parts[i]);
    for (size_t i = 0; i < chunks.size(); ++i) scan.Take(&parts[i]);
    // Read before EndRound, which ends the learning and would hide that this round needs its
    // second look.
    const bool learning = scan.Learning();
    scan.EndRound();
    if (!learning) continue;
    for (size_t i = 0; i < chunks.size(); ++i)
      scan.LookAgain(records + chunks[i].first * kRecordBytes, chunks[i].count,
                     chunks[i].first + 1, &parts[i]);
    for (size_t i = 0; i < chunks.size(); ++i) scan.Take(&parts[i]);
  }
  return scan.Finish();
}

}  // namespace scan
