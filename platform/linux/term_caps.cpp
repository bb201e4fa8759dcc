#include "platform/linux/term_caps.h"

#include <sys/stat.h>
#include <term.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

std::string Env(const char* name) {
  const char* value = getenv(name);
  return value != nullptr ? value : "";
}

// An entry the library may open: every file it would try is a plain file
// or is not there. A FIFO, a device or a folder in its way could hold the
// open, so then the library is not asked.
bool SafeToRead(const std::vector<std::string>& files) {
  for (const std::string& name : files) {
    struct stat st {};
    if (stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
  }
  return true;
}

}  // namespace

TerminfoPlaces PlacesFromEnvironment() {
  TerminfoPlaces places;
  places.terminfo = Env("TERMINFO");
  places.home = Env("HOME");
  places.has_terminfo_dirs = getenv("TERMINFO_DIRS") != nullptr;
  places.terminfo_dirs = Env("TERMINFO_DIRS");
  return places;
}

std::vector<std::string> TerminfoFiles(std::string_view term,
                                       const TerminfoPlaces& places) {
  std::vector<std::string> dirs;
  if (!places.terminfo.empty()) dirs.push_back(places.terminfo);
  if (!places.home.empty()) dirs.push_back(places.home + "/.terminfo");
  if (places.has_terminfo_dirs) {
    const std::string& all = places.terminfo_dirs;
    size_t from = 0;
    for (;;) {
      const size_t colon = all.find(':', from);
      const std::string dir = all.substr(from, colon - from);
      dirs.push_back(dir.empty() ? "/usr/share/terminfo" : dir);
      if (colon == std::string::npos) break;
      from = colon + 1;
    }
  }
  for (const char* d : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"})
    dirs.emplace_back(d);
  std::vector<std::string> files;
  if (term.empty()) return files;
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  for (const std::string& dir : dirs)
    for (const std::string& sub : {std::string(1, term[0]), std::string(hex)})
      files.push_back(dir + "/" + sub + "/" + std::string(term));
  return files;
}

TermCaps ReadTermCaps(const char* term) {
  TermCaps caps;
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) {
    caps.address_cursor = false;
    return caps;
  }
  if (std::strchr(term, '/') != nullptr) return caps;
  if (!SafeToRead(TerminfoFiles(term, PlacesFromEnvironment()))) return caps;
  int status = 0;
  // The entry alone: the library's own idea of the size is not asked for.
  if (setupterm(term, STDOUT_FILENO, &status) != 0) return caps;
  char* cup = tigetstr(const_cast<char*>("cup"));
  caps.address_cursor = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  // -1 when the entry has no colours, -2 when it is no number there.
  caps.colors = tigetnum(const_cast<char*>("colors")) >= 8;
  del_curterm(cur_term);
  cur_term = nullptr;
  return caps;
}

bool CanAddressCursor(const char* term) { return ReadTermCaps(term).address_cursor; }

}  // namespace platform
