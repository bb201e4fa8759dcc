// UTF-8, the encoding of names at the seam, to and from UTF-16, the
// encoding of Windows' own calls; the command line split into arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// UTF-8 to UTF-16; false for bytes that are not valid UTF-8 or hold a NUL
// (no file can have such a name).
bool WideFromUtf8(std::string_view utf8, std::wstring* out);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view wide);

// A command line (GetCommandLineW) split into its arguments by the rules
// of the system's own CommandLineToArgvW, which lives in shell32: loading
// that (and the user32 it needs) would cost every start of the program
// more than all the rest of its start. The program's name, argument 0, is
// taken as it stands up to the first blank, or between its quotes; after
// it, blanks (spaces and tabs) outside quotes part the arguments, 2n
// backslashes before a quote stand for n and the quote opens or closes a
// quoted part, 2n + 1 for n and a quote taken as it is, a quote right
// after a closing one is taken as it is, and backslashes before anything
// else stand as they are. An empty line gives no arguments at all.
std::vector<std::wstring> SplitCommandLine(std::wstring_view line);

}  // namespace platform
