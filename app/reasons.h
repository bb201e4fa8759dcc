// Why a data file could not be opened, in one line of the program's style
// (code page 852, without Polish letters like the other console lines).
#pragma once

#include <string>

#include "platform/platform.h"

// The reason for the error code an open left; `kind` is what a directory
// search finds under the name (a directory refuses an open with "access
// denied" as a file without permission does).
std::string OpenRefusalReason(int code, platform::EntryKind kind);
