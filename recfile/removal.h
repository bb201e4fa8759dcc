// What a pass takes out of a file: the runs of removed positions, and what
// follows from them, told in one place for the plan, the pass, its journal,
// the finishing of a pass cut short and the report. Every record after the
// first removed one that stays (a survivor) moves down by the records
// removed in front of it: survivor k, counted from 0, goes to position
// first + k.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Records to take out of a file: `count` consecutive positions from
// `first`. A removal is given such runs in ascending order, not
// overlapping, none starting below 0.
struct RemovalRun {
  int32_t first = 0;
  int64_t count = 1;
  bool operator==(const RemovalRun&) const = default;
};

// Whether runs are ascending, not overlapping, none negative or empty, and
// there is at least one.
bool RunsInOrder(const std::vector<RemovalRun>& runs);

class Removal {
 public:
  Removal() = default;
  // The runs (in order, RunsInOrder) on a file of `count` records; what
  // lies at or beyond the end is left out.
  Removal(const std::vector<RemovalRun>& runs, int32_t count);

  bool empty() const { return runs_.empty(); }
  // The file's records before the pass, and after it.
  int32_t count() const { return count_; }
  int32_t final_count() const { return static_cast<int32_t>(count_ - removed_); }
  const std::vector<RemovalRun>& runs() const { return runs_; }
  // The first removed position; the count when nothing is removed.
  int32_t first() const { return runs_.empty() ? count_ : runs_.front().first; }
  int64_t removed() const { return removed_; }
  // The records that move.
  int64_t survivors() const { return count_ - first() - removed_; }

  // Survivors that stand together: [k, k + n) are read from positions
  // [from, from + n); after them `gap` removed records (0 at the end).
  struct Stretch {
    int64_t k;
    int32_t from;
    int32_t n;
    int32_t gap;
  };
  // The stretch from survivor k on (0 <= k < survivors()).
  Stretch StretchAt(int64_t k) const;
  // Where survivor k stands before the pass.
  int32_t SourceOf(int64_t k) const { return StretchAt(k).from; }
  // The survivor that stands at position p before the pass; -1 when p is
  // removed or lies before the first removed position.
  int64_t SurvivorAt(int32_t p) const;
  bool IsRemoved(int32_t p) const;
  // The records of the removed run that ends right before position p (0
  // when p - 1 is not removed).
  int64_t RunBefore(int32_t p) const;

  // The positions from `first` to `count` that are not removed, as runs.
  std::vector<RemovalRun> SurvivorRuns() const;

 private:
  // The index of the stretch of survivor k.
  size_t StretchIndex(int64_t k) const;

  std::vector<RemovalRun> runs_;
  int32_t count_ = 0;
  int64_t removed_ = 0;
  // Survivors before the stretch after run i.
  std::vector<int64_t> before_;
};
