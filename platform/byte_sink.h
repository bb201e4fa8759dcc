// Where a console's bytes go: a terminal, standard output, or a string in a
// test.
#pragma once

#include <string_view>

namespace platform {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Takes all of the bytes; one call is one write to the device.
  virtual void Write(std::string_view bytes) = 0;
  // True once some bytes could not be written (a full disk, a closed pipe);
  // a sink that cannot fail never is.
  virtual bool Failed() const { return false; }
};

}  // namespace platform
