/*
 * Turns an ordered list of removed runs into the position arithmetic of closing the gaps. The
 * constructor clips and joins the runs, then fills before_, which runs parallel to runs_. The
 * lookups binary-search one of the two, by survivor number or by position, so both must stay
 * ascending.
 */
#include "recfile/removal.h"

#include <algorithm>

// Starting next at 0 refuses a negative first run; runs that merely touch, such as {2,1} and
// {3,1}, pass.
bool RunsInOrder(const std::vector<RemovalRun>& runs) {
  int64_t next = 0;
  for (const RemovalRun& run : runs) {
    if (run.first < next || run.count < 1) return false;
    next = int64_t{run.first} + run.count;
  }
  return !runs.empty();
}

Removal::Removal(const std::vector<RemovalRun>& runs, int32_t count) : count_(count) {
  for (const RemovalRun& run : runs) {
    if (run.first >= count) break;
    const int64_t n = std::min<int64_t>(run.count, int64_t{count} - run.first);
    if (n < 1) continue;
    // Joining leaves at least one survivor between neighbouring runs, so before_ rises strictly;
    // only the last stretch can be empty.
    if (!runs_.empty() && runs_.back().first + runs_.back().count == run.first)
      runs_.back().count += n;  // runs that touch are one
    else
      runs_.push_back({run.first, n});
    removed_ += n;
  }
  int64_t survivors = 0;
  for (size_t i = 0; i < runs_.size(); ++i) {
    // Runs {2,1} and {5,2} of 10 records leave 3-4 and 7-9, so before_ becomes 0, 2.
    before_.push_back(survivors);
    const int64_t end = runs_[i].first + runs_[i].count;
    const int64_t next = i + 1 < runs_.size() ? runs_[i + 1].first : count_;
    survivors += next - end;
  }
}

size_t Removal::StretchIndex(int64_t k) const {
  // The last stretch that begins at or before k.
  const auto it = std::upper_bound(before_.begin(), before_.end(), k);
  return static_cast<size_t>(std::max<std::ptrdiff_t>(it - before_.begin() - 1, 0));
}

Removal::Stretch Removal::StretchAt(int64_t k) const {
  const size_t i = StretchIndex(k);
  const int64_t begin = runs_[i].first + runs_[i].count;
  const int64_t end = i + 1 < runs_.size() ? runs_[i + 1].first : count_;
  // With those runs, k = 3 falls in the second stretch: into is 1, from 8, n 2 and gap 0.
  const int64_t into = k - before_[i];
  Stretch s;
  s.k = k;
  s.from = static_cast<int32_t>(begin + into);
  s.n = static_cast<int32_t>(end - begin - into);
  s.gap = i + 1 < runs_.size() ? static_cast<int32_t>(runs_[i + 1].count) : 0;
  return s;
}

bool Removal::IsRemoved(int32_t p) const {
  const auto it = std::upper_bound(runs_.begin(), runs_.end(), p,
                                   [](int32_t q, const RemovalRun& r) { return q < r.first; });
  if (it == runs_.begin()) return false;
  const RemovalRun& r = *std::prev(it);
  return p < r.first + r.count;
}

int64_t Removal::RunBefore(int32_t p) const {
  // Searching for p - 1 passes over a run that starts at p itself.
  const auto it = std::upper_bound(runs_.begin(), runs_.end(), p - 1,
                                   [](int32_t q, const RemovalRun& r) { return q < r.first; });
  if (it == runs_.begin()) return 0;
  const RemovalRun& r = *std::prev(it);
  return r.first + r.count == p ? r.count : 0;
}

int64_t Removal::SurvivorAt(int32_t p) const {
  // These tests guarantee a run before p, so std::prev is valid and p lies in the stretch behind
  // it.
  if (runs_.empty() || p < first() || p >= count_ || IsRemoved(p)) return -1;
  const auto it = std::upper_bound(runs_.begin(), runs_.end(), p,
                                   [](int32_t q, const RemovalRun& r) { return q < r.first; });
  const auto i = static_cast<size_t>(std::prev(it) - runs_.begin());
  return before_[i] + (p - (runs_[i].first + runs_[i].count));
}

std::vector<RemovalRun> Removal::SurvivorRuns() const {
  std::vector<RemovalRun> out;
  for (size_t i = 0; i < runs_.size(); ++i) {
    const int64_t begin = runs_[i].first + runs_[i].count;
    const int64_t end = i + 1 < runs_.size() ? runs_[i + 1].first : count_;
    // Skips the empty stretch left when the last run reaches the end.
    if (end > begin) out.push_back({static_cast<int32_t>(begin), end - begin});
  }
  return out;
}
