// What the terminal named by TERM can do, read from its terminfo entry with
// the terminfo library, without ever blocking on an entry that is not a
// plain file (a FIFO would hold the open until someone writes to it).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where terminfo entries are looked for: the variables that name the places.
struct TerminfoPlaces {
  std::string terminfo;       // TERMINFO, empty when unset
  std::string home;           // HOME, empty when unset
  std::string terminfo_dirs;  // TERMINFO_DIRS, colon-separated
  bool has_terminfo_dirs = false;
};

// The places of the process's environment.
TerminfoPlaces PlacesFromEnvironment();

// The files that may hold the entry of a terminal, in the order the
// terminfo library looks: $TERMINFO, ~/.terminfo, each folder of
// TERMINFO_DIRS (an empty one standing for /usr/share/terminfo), then the
// system's folders; in each, the subfolder named by the first letter and
// the one named by its code in hex.
std::vector<std::string> TerminfoFiles(std::string_view term,
                                       const TerminfoPlaces& places);

// What the terminal can do that the program asks about.
struct TermCaps {
  // It can put the cursor at a cell: false for "dumb", for an empty or
  // unset TERM and for an entry without cursor addressing (cup).
  bool address_cursor = true;
  // It shows at least the 8 colours of the text palette (the entry's
  // colors): false for a monochrome terminal (xterm-mono, vt100).
  bool colors = true;
};

// The capabilities of TERM's entry, read once. A terminal whose entry
// cannot be found or read safely is taken for one that can do both
// (terminals of today all can); a name with a folder in it is no entry's
// name and is taken so too.
TermCaps ReadTermCaps(const char* term);

// ReadTermCaps(term).address_cursor.
bool CanAddressCursor(const char* term);

}  // namespace platform
