// The colours-file reader on a file of any bytes. Besides not failing: the
// table becomes the file's first 11 bytes exactly when it has 11 and its
// first four are not all zero, and stays built-in otherwise; what the write
// mode puts in the file reads back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/check.h"
#include "tests/support/memory_vfs.h"
#include "settings/colors.h"
#include "settings/paths.h"

namespace {

constexpr uint8_t kBuiltIn[kColorCount] = {0x07, 0x0F, 0x1F, 0x70, 0x07, 0x02,
                                           0x0F, 0x0F, 0x4F, 0x0F, 0x70};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  platform::testing::MemoryVfs vfs;
  vfs.AddFolder("/qz");
  vfs.SetFile("/qz/kolory.qz", bytes);
  platform::Vfs* prev = platform::SetVfs(&vfs);
  ProgramDir = "/qz/";
  std::memcpy(ColorScheme, kBuiltIn, kColorCount);

  InitColors();

  const bool used = size >= kColorCount &&
                    (data[0] | data[1] | data[2] | data[3]) != 0;
  Check(std::memcmp(ColorScheme, used ? data : kBuiltIn, kColorCount) == 0);
  Check(std::memcmp(DefaultColors, kBuiltIn, kColorCount) == 0);
  Check(vfs.OpenCount() == 0);

  uint8_t table[kColorCount];
  GetColors(table);
  Check(ColorsFile(true, table));
  Check(vfs.FileBytes("/qz/kolory.qz") ==
        std::string(reinterpret_cast<const char*>(table), kColorCount));
  uint8_t back[kColorCount] = {};
  Check(ColorsFile(false, back));
  Check(std::memcmp(back, table, kColorCount) == 0);
  Check(vfs.OpenCount() == 0);

  platform::SetVfs(prev);
  return 0;
}
