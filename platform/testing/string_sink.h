// A byte sink that keeps what it is given, counting the writes.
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
  std::string out;
  int writes = 0;
};

}  // namespace platform::testing
