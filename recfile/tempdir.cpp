// The directory for temporary files: the first environment variable of a
// list that names an existing directory, else the current directory.
#include "platform/cp852.h"
#include "platform/platform.h"
#include "recfile/recfile.h"

namespace {

constexpr int kMaxTempDir = 116;

// Where the temporary directory is looked for: the first of them that names
// an existing directory is taken.
constexpr const char* kTempDirVariables[] = {"qzTEMP", "MAVLEX", "TEMP", "TMP"};

}  // namespace

ShortStr EnvDirectory(std::string_view name) {
  std::string host;
  if (!platform::CurrentEnvironment().Get(name, &host)) host.clear();
  ShortStr value(platform::HostToCp852(host));
  if (value.Empty()) return value;
  // The directory search is made for the value as the program keeps it.
  platform::EntryKind kind = platform::EntryKind::kNone;
  const int code =
      platform::CurrentVfs().Stat(platform::Cp852ToUtf8(value.View()), &kind);
  if (code != platform::kOk || kind != platform::EntryKind::kDirectory)
    value.Clear();
  // A lookup by name leaves no search open, so there is none to close and
  // no closing can fail: the last directory search ends with code 0.
  DirSearchError = platform::kOk;
  return value;
}

void FindTempDir() {
  TempDir.Clear();
  for (const char* name : kTempDirVariables) {
    TempDir.Assign(EnvDirectory(name).View(), kMaxTempDir);
    if (!TempDir.Empty()) return;
  }
  std::string current;
  if (platform::CurrentVfs().CurrentDir(&current) == platform::kOk)
    TempDir.Assign(platform::HostToCp852(current), kMaxTempDir);
}
