// What a command line asks for, read from the arguments alone: the form,
// its numbers, and the error lines in the places the run prints them. No
// file is touched and nothing is printed; the run flow (app.h) carries the
// plan out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recfile/recfile.h"

enum class Form {
  kVersion,   // "--version" as the sole argument: its line, exit code 0
  kHelp,      // "--help" as the sole argument: banner and usage, exit code 0
  kUsage,     // the usage text before any file is opened: the second
              // argument missing or empty, or "?" in the first
  kBadRange,  // "-Z" with bounds malformed, missing or reversed: the usage
              // text after the file's line
  kList,      // FILE Nr1 Nr2 ...
  kRange,     // FILE -Z NrOd NrDo
  kTail,      // FILE -T Nr
  kScan,      // FILE --scan (or --szukaj): the records that look damaged
  kShow,      // FILE --show Nr ... (or --pokaz): the records' bytes
  kUndo,      // FILE --undo (or --cofnij): the last logged removal put back
  kLog,       // FILE --log (or --rejestr): what the removal log holds
};

struct Plan {
  Form form = Form::kUsage;
  std::string program;  // argument 0
  std::string file;     // the first argument, as the host gives it (empty
                        // when it holds a "?")

  // kList: the accepted numbers, strictly ascending, each removed where it
  // stands when those before it are gone. kShow: the numbers to show, in
  // the order given.
  std::vector<int32_t> numbers;
  // kRange: the bounds; NrDo - NrOd + 1 removals, each of the record that
  // then stands at NrOd's place.
  int32_t from = 0, to = 0;
  // kTail: the number of the first record cut off.
  int32_t tail = 0;
  // Code page 852. kList: the line that ends the list after its removals
  // (a malformed or an out-of-order number); kTail: the line in place of
  // the cut (the number malformed or below 1); kShow: the line after the
  // records shown (a malformed number, or none). Empty: none.
  std::string error_line;

  // Options, taken out of the arguments wherever they stand (up to a
  // "--", after which every argument is the form's own):
  // --czekaj MIN (or --wait MIN, or either with "=MIN"): minutes for
  // which a whole-file lock that another station holds is tried without
  // the question (0: the question after the first series of tries, as
  // without the option).
  int wait_minutes = 0;
  // --strict: the run ends with kExitNotAllRemoved where it would end
  // with 0 but a number asked for was not removed.
  bool strict = false;
  // --dry-run (or -n): the lines of the run as asked for the file as it
  // is now, then the count of records it would have; nothing is locked or
  // written.
  bool dry_run = false;
  // The command line as the removal log keeps it (code page 852):
  // "recdrop" and the arguments, each quoted where the shell would split it.
  std::string command;
  // An option that could not be taken (form kUsage) and why, code page
  // 852, for the refusal's line after the usage text. Empty: none.
  std::string bad_option, option_error;

  // The removals of a list or a range, one result word each.
  int64_t RemovalCount() const;
  // The position of removal i in the file as it stood before the run: a
  // pass takes out removals i and after while every removal before them
  // left the file as it was.
  int32_t Position(int64_t i) const;
  // Removals i and after, as the runs of positions that one pass over the
  // file as it stood before the run takes out.
  std::vector<RemovalRun> RunsFrom(int64_t i) const;
  // What the line of removal i holds before its result word: the list's
  // label (words::kListLabel), the number and a blank in a list, nothing
  // in a range.
  std::string Label(int64_t i) const;
};

// The most minutes --czekaj takes: a day.
constexpr int kMaxWaitMinutes = 1440;

// args[0] is the program; the rest as the host gives them (UTF-8).
Plan ParseArguments(const std::vector<std::string>& args);
