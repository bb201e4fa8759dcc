// A byte sink that keeps what it is given, counting the writes; a test
// can make it say that a write failed.
#pragma once

#include <string>
#include <string_view>

#include "platform/byte_sink.h"

namespace platform::testing {

class StringSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override {
    out.append(bytes);
    ++writes;
  }
  bool Failed() const override { return failed; }
  std::string out;
  int writes = 0;
  bool failed = false;  // what Failed says
};

}  // namespace platform::testing
