#include "settings/paths.h"

#include <string>

#include "platform/platform.h"
#include "settings/state.h"

std::string& ProgramPath = SettingsLayer.ProgramPath;
ShortStr& StartDir = SettingsLayer.StartDir;
std::string& ProgramDir = SettingsLayer.ProgramDir;
uint16_t& LiteralCodePage = SettingsLayer.LiteralCodePage;
uint16_t& CurrentCodePage = SettingsLayer.CurrentCodePage;

namespace {

// a-ogonek as the program's texts store it ("ą").
constexpr char kLiteralAOgonek = '\xA5';
// a-ogonek in each encoding, by code page number: plain "a", Mazovia, 852.
constexpr std::string_view kAOgonekByCodePage = "a\x86\xA5";

// A host name within kStartDirMax characters of the code page. It stays in
// the host's own form, so that files there open by it.
ShortStr CutHostPath(std::string_view host) {
  return ShortStr(
      platform::HostTextPrefix(host, kStartDirMax, ShortStr::kMax));
}

// Where the last part of a name starts: after its last separator.
size_t LastPartStart(std::string_view name) {
  size_t at = name.size();
  while (at > 0 && !platform::IsPathSeparator(name[at - 1])) --at;
  return at;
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

std::string ProgramPathOf(std::string_view full_name) {
  const size_t dot = full_name.rfind('.');
  if (dot == std::string_view::npos || dot < LastPartStart(full_name))
    return std::string(full_name);
  return std::string(full_name.substr(0, dot));
}

std::string ProgramDirOf(std::string_view path) {
  return std::string(path.substr(0, LastPartStart(path)));
}

ShortStr StartDirOf(std::string_view current_dir) {
  ShortStr dir = CutHostPath(current_dir);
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
  ProgramDir = ProgramDirOf(ProgramPath);
}
