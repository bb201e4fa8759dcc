// A temporary directory for tests, on any host.
#pragma once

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

}  // namespace platform::testing
