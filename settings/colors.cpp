#include "settings/colors.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "settings/paths.h"
#include "settings/state.h"

namespace {

constexpr std::string_view kColorsFileName = "kolory.qz";

// The file's one record: the whole table.
constexpr int32_t kColorsRecord = kColorCount;

std::string ColorsFilePath() {
  return ColorDir + std::string(kColorsFileName);
}

bool WriteColorsFile(const std::string& name, const uint8_t* buffer) {
  platform::File* f = nullptr;
  if (platform::CurrentVfs().Create(name, &f) != platform::kOk) return false;
  int32_t done = 0;
  // A short or failed write is not reported: the file was made.
  platform::CurrentVfs().Write(f, 0, buffer, kColorsRecord, &done);
  platform::CurrentVfs().Close(f);
  return true;
}

// Only a regular file is read: a FIFO or a device of that name would hold
// start-up at its open or read, and a folder has no colours in it.
bool ReadColorsFile(const std::string& name, uint8_t* buffer) {
  platform::EntryKind kind = platform::EntryKind::kNone;
  if (platform::CurrentVfs().Stat(name, &kind) != platform::kOk ||
      kind != platform::EntryKind::kFile) {
    return false;
  }
  platform::File* f = nullptr;
  if (platform::CurrentVfs().Open(name, platform::kAccessRead,
                             platform::kShareValueCompat, &f) != platform::kOk) {
    return false;
  }
  int32_t done = 0;
  if (platform::CurrentVfs().Read(f, 0, buffer, kColorsRecord, &done) !=
          platform::kOk ||
      done != kColorsRecord) {
    std::memcpy(buffer, DefaultColors, kColorCount);
  }
  platform::CurrentVfs().Close(f);
  return true;
}

}  // namespace

uint8_t (&ColorScheme)[kColorCount] = SettingsLayer.ColorScheme;
uint8_t (&DefaultColors)[kColorCount] = SettingsLayer.DefaultColors;
std::string& ColorDir = SettingsLayer.ColorDir;

void GetColors(uint8_t* buffer) {
  std::memcpy(buffer, ColorScheme, kColorCount);
}

void SetColors(const uint8_t* buffer) {
  if (std::all_of(buffer, buffer + 4, [](uint8_t b) { return b == 0; })) {
    return;
  }
  std::memcpy(ColorScheme, buffer, kColorCount);
}

bool ColorsFile(bool write, uint8_t* buffer) {
  const std::string name = ColorsFilePath();
  return write ? WriteColorsFile(name, buffer) : ReadColorsFile(name, buffer);
}

void InitColors() {
  ColorDir = ProgramDir;
  GetColors(DefaultColors);
  uint8_t loaded[kColorCount];
  if (ColorsFile(false, loaded)) {
    SetColors(loaded);
  } else {
    SetColors(DefaultColors);
  }
}
