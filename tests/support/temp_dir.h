// A temporary directory for tests, on any host.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform::testing {

// A fresh, uniquely named directory under the system's temporary directory,
// removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The full name of an entry in the directory (joined with the host's
  // separator).
  std::string Path(std::string_view name) const;

 private:
  std::string path_;
};

// A name as the seam has it (UTF-8) as a path of the standard library, on
// every host (a std::string path means the ANSI code page on Windows).
std::filesystem::path PathOf(std::string_view utf8);

}  // namespace platform::testing
