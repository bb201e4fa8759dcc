// The command-line front end of recdrop: the arguments are parsed into a
// plan (plan.h), and the run flow carries it out over the record-file
// engine.
#pragma once

#include <optional>

#include "app/plan.h"
#include "app/removals.h"
#include "app/run.h"
#include "recfile/journal.h"
#include "recfile/recfile.h"

// Runs the whole program on its arguments and returns the exit code:
// --help and --version are answered before the host's console is taken,
// then the host's backends and the engine's port for that console are
// installed and the front end runs.
int RunRecdrop(int argc, char** argv);

// The run of a plan on the backends and the engine's port already
// installed: the run is made (run.h), then BeginRun, a tail's cut or the
// removals of a list or a range (RemoveAsPlanned), and EndRun. Returns the
// exit code.
int RunFrontEnd(const Plan& plan);

// The steps of the run around its form. BeginRun: the start-up steps, the
// banner, the checks, the open, the file's line and a range's line; the
// exit code when the run ends there (the usage text, or the answer to
// --help or --version). EndRun: Finish, the closing line, the exit code.
std::optional<int> BeginRun(FrontEndRun& run);
int EndRun(FrontEndRun& run, Removals removals);

// The beginning of a run that only looks at the file (app/looking.h):
// the start-up steps and the banner; and when the file cannot be opened,
// the line why and the usage text, with the usage text's exit code.
void GreetForLooking(const Plan& plan);
int UsageForUnopened(const FrontEndRun& run);

// The line about a journal found beside the data file (not kNone), code
// page 852: the interrupted removal completed, or not, with the records
// that may be twice.
std::string InterruptedPassLine(const InterruptedPass& found);
// The line after a completed one, by what this run was asked: the same
// removal (now whole, not to be run again), another one (not made), or
// nothing that would change the file (none: empty).
std::string AfterFinishingLine(const InterruptedPass& found, const Plan& plan,
                               int32_t records);
