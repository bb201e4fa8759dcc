#include "settings/paths.h"

#include <string>

#include "platform/platform.h"
#include "settings/state.h"

ShortStr& ProgramPath = SettingsLayer.ProgramPath;
ShortStr& StartDir = SettingsLayer.StartDir;
ShortStr& ProgramDir = SettingsLayer.ProgramDir;
uint16_t& LiteralCodePage = SettingsLayer.LiteralCodePage;
uint16_t& CurrentCodePage = SettingsLayer.CurrentCodePage;

namespace {

// a-ogonek as the program's texts store it ("ą").
constexpr char kLiteralAOgonek = '\xA5';
// a-ogonek in each encoding, by code page number: plain "a", Mazovia, 852.
constexpr std::string_view kAOgonekByCodePage = "a\x86\xA5";

// A host name within kPathMax characters of the code page. It stays in the
// host's own form, so that the files beside the program open by it.
ShortStr HostPath(std::string_view host) {
  return ShortStr(platform::HostTextPrefix(host, kPathMax, ShortStr::kMax));
}

int CharCount(const ShortStr& host) {
  return static_cast<int>(platform::HostToCp852(host.View()).size());
}

}  // namespace

uint16_t CodePageOf(char a_ogonek) {
  const size_t at = kAOgonekByCodePage.find(a_ogonek);
  return at == std::string_view::npos ? kCodePagePlain
                                      : static_cast<uint16_t>(at);
}

ShortStr ProgramPathOf(std::string_view full_name) {
  ShortStr path = HostPath(full_name);
  const size_t dot = path.View().rfind('.');
  if (dot != std::string_view::npos) path.Cut(static_cast<int>(dot));
  return path;
}

ShortStr ProgramDirOf(std::string_view path) {
  size_t end = path.size();
  while (end > 0 && !platform::IsPathSeparator(path[end - 1])) --end;
  if (end == 0) return ShortStr();
  return HostPath(path.substr(0, end));
}

ShortStr StartDirOf(std::string_view current_dir) {
  ShortStr dir = HostPath(current_dir);
  if (CharCount(dir) > platform::LongestRootLength() &&
      platform::IsPathSeparator(dir[dir.Length() - 1])) {
    dir.Cut(dir.Length() - 1);
  }
  return dir;
}

void InitCodePage() {
  LiteralCodePage = CodePageOf(kLiteralAOgonek);
  CurrentCodePage = LiteralCodePage;
}

void InitPaths(const char* argv0) {
  ProgramPath = ProgramPathOf(platform::ProgramFileName(argv0));
  std::string current;
  if (platform::CurrentVfs().CurrentDir(&current) != platform::kOk) current.clear();
  StartDir = StartDirOf(current);
  ProgramDir = ProgramDirOf(ProgramPath.View());
}
