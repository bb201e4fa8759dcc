// The removals of a list or a range: one executor over the engine, which
// takes as many of them as it can in one pass over the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/plan.h"
#include "app/run.h"
#include "recfile/recfile.h"

// How the removals of a plan ended.
enum class Removals {
  kDone,     // as the result words say; the run ends normally
  kDamaged,  // a removal stopped after it changed the file, or its cut may
             // not have reached the disk: no more of them
  kFinishedOnly,  // an interrupted removal was finished, and nothing else
                  // was done
  kUndoRefused,   // --undo put nothing back, and said why
};

// Makes the removals of a list or a range on the run's open file, printing each
// one's line (its label and result word), then a list's error line. The
// removals still to make are planned as one pass; when that pass changed
// nothing (the lock was declined, the first move failed), its first
// removal is FALSE and the rest are planned again. A pass refused (the file
// is no longer at its name, it holds more records than a position counts)
// makes every removal left FALSE, with the line that says why. A negative
// position is refused by RemoveRecord with its report. A pass that stops
// after it changed the file, or whose cut may not have reached the disk,
// prints the damage line and ends the removals. What was not removed is
// counted in the run.
Removals RemoveAsPlanned(FrontEndRun& run);

// --dry-run: the lines the run as asked would print for the file as it is
// now (its removals' words and the error lines), nothing locked or
// written; *left: the records the file would keep.
Removals DryRunAndSay(FrontEndRun& run, int64_t* left);
// The line after a dry run's last line: the records the file would keep.
std::string DryRunCountLine(int64_t left);

// The tail form's cut at the file's current position: its result word and
// the lines after it.
Removals RemoveTailAndSay(FrontEndRun& run);

// The words and lines the removals print, code page 852.
std::string_view ResultWord(bool ok);
// The line after a removal whose outcome is damaged: the records now there
// twice (or there twice if the cut did not reach the disk) and one mixed,
// named by their numbers in the file as it stood before the removal, what
// to do, and the cause, the host's code of the call that failed (none
// when it is 0).
std::string DamageLine(const RemovalOutcome& outcome, int cause);
// What stopped a removal: the outcome's cause (the journal's), else the
// file's last error.
int CauseOf(const RemovalOutcome& outcome, const RecordFile& file);
// The line after a tail cut that may not have reached the disk, with its
// cause; `resumable`: its journal stays for the next run.
std::string UnsureTailLine(bool resumable, int cause);
// The line when the file could not be closed after it was changed (what
// was written may not all be on the disk), with its cause.
std::string CloseFailedLine(int cause);
// Record numbers of runs of positions, written "first-last": "5, 9-12"
// for positions 4, 8, 9, 10, 11.
std::string RecordNumbers(const std::vector<RemovalRun>& positions);
// What the plan asks for, as the journal keeps it.
RemovalRequest RequestOf(const Plan& plan);
// A word on n lines of its own, at the speed the output takes them; stops
// early when the output can no longer be written.
void WriteWordLines(std::string_view word, int64_t n);
