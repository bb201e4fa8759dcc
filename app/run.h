// One run of the front end as a value: made at the start of the run from
// its plan and handed along, to the form that runs (a tail's cut, the
// executor of a list or a range, --scan or --show) and to the end of the
// run, which reads from it the exit code. Nothing of a run outlives it.
#pragma once

#include <cstdint>

#include "app/plan.h"
#include "recfile/recfile.h"

struct FrontEndRun {
  explicit FrontEndRun(const Plan& asked) : plan(asked) {}
  // A data file that the run left open (the usage text after the open
  // ends the run there) is closed with it.
  ~FrontEndRun() {
    if (file.isOpen) file.Close();
  }
  FrontEndRun(const FrontEndRun&) = delete;
  FrontEndRun& operator=(const FrontEndRun&) = delete;

  // What the command line asks.
  const Plan& plan;
  // The data file; its journal's name is file.JournalName() once it is
  // open.
  RecordFile file;
  // How many numbers asked for were left where they were: a FALSE each
  // (also each of a range), and what an error line left out counts once.
  // --strict ends the run with kExitNotAllRemoved when it is not 0.
  int64_t not_removed = 0;
};
