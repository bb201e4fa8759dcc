// The removal log as the user meets it: --undo puts the last logged
// removal back and says what it put back and what is left; --log lists
// what the log holds, newest first.
#pragma once

#include <string>

#include "app/removals.h"
#include "app/run.h"
#include "recfile/recfile.h"
#include "recfile/undo.h"

// --undo on the run's open file (an interrupted pass finished or found
// before): its lines; kUndoRefused when nothing was put back, kDamaged
// when the undo stopped after it had changed the file. With --dry-run,
// what it would put back, nothing locked or written.
Removals UndoAndSay(FrontEndRun& run);

// --log on the file opened for reading: the log's lines; the exit code.
int ListLog(RecordFile& file);

// The lines, code page 852, for tests to build theirs from.
// What a removal was, by whom and where: "2027-01-04 16:20:05 na
// stanowisku KSIEG1 (jan)".
std::string WhenAndWhere(const LogWho& who);
// What an undo came to when it put nothing back.
std::string UndoRefusalLine(const UndoResult& r, const RecordFile& file);
