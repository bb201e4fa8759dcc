// A second real process holding a lock on the whole data file (the test
// kit's lock_holder), as another station does, until it is let go.
#pragma once

#include <string>

#include "tests/support/linux/process.h"

namespace front_end_test {

// Starts the holder on the file; true once it holds the lock.
inline bool HoldWholeFile(platform::testing::Process& holder,
                          const std::string& path) {
  platform::testing::ProcessOptions options;
  options.input_pipe = true;
  std::string line;
  return holder.Start(RD_BUILD_DIR "/support/lock_holder",
                      {path, "0", "0", "ofd", "-1"}, options) &&
         holder.ReadLine(&line, 10000) && line == "locked";
}

// Has the holder let go; true once it has.
inline bool LetGo(platform::testing::Process& holder) {
  holder.CloseInput();
  std::string line;
  return holder.ReadLine(&line, 10000) && line == "released";
}

}  // namespace front_end_test
