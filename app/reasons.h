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
// denied" as a file without permission does). The reason alone, in small
// letters (words::kOpenRefusals).
std::string OpenRefusalReason(int code, platform::EntryKind kind);

// The line of a refusal on standard error, as line tools write theirs:
// "recdrop: ", the name exactly as it was given (a host text), ": " and
// the reason (code page 852). Written after everything else the run has
// written, so that on a console it is the last line, under the usage text.
void ReportRefusal(std::string_view name, std::string_view reason);

// Why a pass of removals was refused, nothing changed; `journal`, `log`:
// the names of the pass's journal and of the file's removal log (the
// host's form).
std::string PassRefusalReason(const RemovalOutcome& outcome, std::string_view journal,
                              std::string_view log);

// The cause of a failed call on a file, in the user's words
// (words::kCauses), with the host's code: "..., kod 112".
std::string CauseWords(int code);
// The same as a failure line ends with it, in brackets after a blank.
std::string CauseInLine(int code);

// A full name (the host's form) as a line shows it: below the current
// folder, from there on; code page 852.
std::string ShownName(std::string_view full);

// A line of the program's own about a failure: on standard error where
// nobody watches the console (its lines go out as a stream); where a person
// watches, a console line in its place on the screen.
void ReportLine(std::string_view cp852);
