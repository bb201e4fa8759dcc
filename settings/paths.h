// Start-up values about the program itself: its own file name and
// directory, the directory it was started from, and the encoding its Polish
// texts are stored in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "frames/objects/shortstr.h"

// The path values keep the host's own form of the names (UTF-8 on Linux
// hosts), so that files beside the program open by them. The program's
// names are kept whole, whatever their length; StartDir is kept to
// kStartDirMax characters of the code page (a Polish letter is one
// character however many bytes it takes).
constexpr int kStartDirMax = 80;

// Encodings of the program's Polish texts.
constexpr uint16_t kCodePagePlain = 0;  // no Polish letters
constexpr uint16_t kCodePageMazovia = 1;
constexpr uint16_t kCodePage852 = 2;

// Start-up values (fields of the settings layer's state, settings/state.h).
// The program's full file name without its extension.
extern std::string& ProgramPath;
// The current directory at start-up, no trailing separator unless a root.
extern ShortStr& StartDir;
// The directory of the program's file, ending in the separator (or empty).
extern std::string& ProgramDir;
extern uint16_t& LiteralCodePage;
extern uint16_t& CurrentCodePage;

// The encoding whose a-ogonek is the byte given.
uint16_t CodePageOf(char a_ogonek);
// A full file name without the extension of its last part: the last "."
// after the last separator (platform::IsPathSeparator) goes, and all after
// it; a "." in a folder's name stays.
std::string ProgramPathOf(std::string_view full_name);
// The directory part of a name, up to and including its last separator.
std::string ProgramDirOf(std::string_view path);
// A current-directory text without a trailing separator; a text no longer
// than the host's longest root ("/", "C:\") keeps it.
ShortStr StartDirOf(std::string_view current_dir);

// Start-up steps; app/startup.cpp runs each once, in its place.
void InitCodePage();
void InitPaths(const char* argv0);
