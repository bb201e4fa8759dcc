// Why a data file could not be opened, or a removal was refused, in one
// line of the program's style (code page 852, without Polish letters like
// the other console lines), and where such a line goes.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "recfile/recfile.h"

// The reason for the error code an open left; `kind` is what a directory
// search finds under the name (a directory refuses an open with "access
// denied" as a file without permission does).
std::string OpenRefusalReason(int code, platform::EntryKind kind);

// Why a pass of removals was refused, nothing changed.
std::string_view PassRefusalReason(RemovalOutcome::Refusal refusal);

// A line of the program's own about a failure: on standard error where
// nobody watches the console (its lines go out as a stream); where a person
// watches, a console line in its place on the screen.
void ReportLine(std::string_view cp852);
