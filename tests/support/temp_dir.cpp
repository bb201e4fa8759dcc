/*
 * Makes a randomly named directory for a test and deletes it with the object; the other functions
 * build names and paths for use with it.
 */
#include "tests/support/temp_dir.h"

#include <cstdio>
#include <filesystem>
#include <random>

#include "platform/platform.h"

namespace platform::testing {

TempDir::TempDir() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  // Without a usable temporary directory, the current one serves as the base.
  if (ec) base = fs::current_path(ec);
  std::random_device seed;
  std::mt19937_64 names(seed());
  // create_directory reports false for a name that is already taken, so
  // two tests never share a directory.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "recdrop-%012llx",
                  static_cast<unsigned long long>(names() & 0xFFFFFFFFFFFFull));
    const fs::path dir = base / name;
    // An error also gives false and uses up an attempt, so an unwritable base ends in Fatal after
    // 100 tries.
    if (fs::create_directory(dir, ec)) {
      path_ = dir.string();
      return;
    }
  }
  Fatal("TempDir: cannot make a temporary directory");
}

TempDir::~TempDir() {
  // Taking the error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path PathOf(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string TempDir::Path(std::string_view name) const {
  return path_ + static_cast<char>(std::filesystem::path::preferred_separator) +
         std::string(name);
}

}  // namespace platform::testing
