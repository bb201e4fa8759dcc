// One pass over a file's records in chunks, handed over in rounds; the
// chunks of one round may be looked at side by side (LookAt is const, and
// writes only into its Part). Memory stays bounded whatever the file's
// size: the columns, one Part per chunk of a round, and at most
// kMaxCandidates records kept for the final verdict.
//
// The first round learns the columns from all its records and looks at
// them again against what it learned (its chunks are still in memory);
// every later chunk is judged against the columns of all the rounds before
// it, and one in kCountEvery of its records is counted into them. A record that looks odd then is kept as a candidate, and the final
// verdict on every candidate is made against the columns of the whole
// file. A file that fits in the first round is so judged whole against its
// own columns, exactly as JudgeAll judges it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "recfile/scan/columns.h"

namespace scan {

// A record kept for the final verdict.
struct Candidate {
  int64_t number = 0;
  std::array<uint8_t, kRecordBytes> bytes{};
};

// What one chunk gives to its round.
struct Part {
  Columns columns;
  std::vector<Candidate> candidates;
  std::vector<int64_t> unreadable;  // record numbers that could not be read

  void Clear();
};

class FileScan {
 public:
  // Records per chunk.
  static constexpr int32_t kChunkRecords = 2048;
  // Candidates kept at most (unless told otherwise); past that the least
  // odd ones are let go.
  static constexpr size_t kMaxCandidates = 2048;
  // A record is a candidate at half the odd offsets that list it.
  static constexpr int kCandidateOdd = kListedOdd / 2;
  // After the first round, one record in this many is counted into the
  // columns (every one is judged): as many as that tell the usual kinds
  // as well as all of them do.
  static constexpr int64_t kCountEvery = 4;

  explicit FileScan(size_t max_candidates = kMaxCandidates);

  // Whether the round now is the first one: LookAt then only counts, and
  // LookAgain follows on the same chunks after EndRound.
  bool Learning() const { return learning_; }

  // Looks at `count` records in `records` (the first numbered
  // `first_number`), into `part`.
  void LookAt(const uint8_t* records, int32_t count, int64_t first_number,
              Part* part) const;
  // The first round's second look: its records against its own columns.
  void LookAgain(const uint8_t* records, int32_t count, int64_t first_number,
                 Part* part) const;
  // Merges a part into the scan, in the order of the file.
  void Take(Part* part);
  // The round is over: the usual kinds from all records counted so far.
  void EndRound();

  // The records that look damaged, in the order of the file, judged against
  // the columns of the whole file.
  std::vector<Finding> Finish();
  // Records counted so far.
  int64_t Records() const { return columns_.records; }
  // Whether candidates were let go (more records looked odd than are kept).
  bool Overflowed() const { return overflowed_; }

 private:
  void Keep(const uint8_t* record, int64_t number, Part* part) const;
  void Prune();

  bool learning_ = true;
  Columns columns_;
  alignas(64) uint8_t usual_[kRecordBytes];
  std::vector<Candidate> candidates_;
  std::vector<int64_t> unreadable_;
  bool overflowed_ = false;
  size_t max_candidates_;
};

// The whole scan of records held in memory, in the rounds the front end
// makes (`chunks_per_round` chunks each), one chunk after the other: what
// a scan of a file of these records finds, for tests and benchmarks.
std::vector<Finding> ScanInRounds(const uint8_t* records, int64_t count, int chunks_per_round);

}  // namespace scan
