// The forms that only look at the data file: --scan (the records that look
// damaged, and the command that removes them) and --show (records as bytes
// a person can read). The file is opened for reading, under the share mode
// that lets other stations read and write it, and is never locked or
// changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/plan.h"
#include "app/run.h"
#include "recfile/scan/columns.h"

// Whether the plan is one of them.
bool LooksOnly(const Plan& plan);

// The run of such a plan on the backends and the engine's port already
// installed; returns the exit code: kExitDone, or for --scan
// kExitDamagedFound when something looks damaged; the usage text's when
// the file cannot be opened.
int RunLooking(FrontEndRun& run);

// The lines --help shows after the usage text, code page 852.
const std::vector<std::string_view>& MoreHelpLines();

// The parts of the lines, code page 852, for tests to build theirs from.
// A record number as the program reads it in hexadecimal: "$" and the
// 32-bit pattern in capitals ("$FFFFFFFF" for -1).
std::string HexNumber(int32_t n);
// Why a record looks damaged, in the user's words.
std::string ReasonWords(const scan::Finding& finding);
// One line of a dump: the offset in the record (3 hexadecimal digits),
// the bytes in hexadecimal, 8 to a group, and the bytes as text ('.' for
// what shows nothing), for `count` bytes of a line of `width`.
std::string DumpLine(int offset, const uint8_t* bytes, int count, int width);
// What follows the file's name in the command that removes the records of
// these numbers (ascending): " 5 17 40", or " -Z 5 7" for one run of
// consecutive numbers.
std::string RemovalArguments(const std::vector<int64_t>& numbers);
