// The removals of a list or a range: one executor over the engine, which
// takes as many of them as it can in one pass over the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/plan.h"
#include "recfile/recfile.h"

// How the removals of a plan ended.
enum class Removals {
  kDone,     // as the result words say; the run ends normally
  kDamaged,  // a removal stopped after it changed the file: no more of them
};

// Makes the removals of a list or a range on the open file, printing each
// one's line (its label and result word), then a list's error line. The
// removals still to make are planned as one pass; when that pass changed
// nothing (the lock was declined, the first move failed), its first
// removal is FALSE and the rest are planned again. A negative position is
// refused by RemoveRecord with its report. A pass that stops after it
// changed the file prints the damage line and ends the removals.
Removals RemoveAsPlanned(RecordFile& file, const Plan& plan);

// The words and lines the removals print, code page 852.
std::string_view ResultWord(bool ok);
// The line after a removal that stopped once it had changed the file: the
// records now there twice (at the positions `twice` of the file as it
// stood before that removal) named by their numbers before the run, when
// `removed` records had gone before.
std::string DamageLine(const std::vector<int32_t>& twice, int32_t removed);
// Record numbers of positions, runs of them written "first-last": "5, 9-12"
// for positions 4, 8, 9, 10, 11 when nothing was removed before.
std::string RecordNumbers(const std::vector<int32_t>& positions, int32_t removed);
// A word on n lines of its own, at the speed the output takes them; stops
// early when the output can no longer be written.
void WriteWordLines(std::string_view word, int64_t n);
