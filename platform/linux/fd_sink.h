// A byte sink over a file descriptor of the Linux host.
#pragma once

#include <string_view>

#include "platform/byte_sink.h"
#include "platform/linux/terminal_return.h"

namespace platform {

// A standard stream or the terminal. A write that fails is remembered, and
// the next ones are still tried: each line that can be written is.
class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  void Write(std::string_view bytes) override {
    if (!WriteAll(fd_, bytes.data(), bytes.size())) failed_ = true;
  }
  bool Failed() const override { return failed_; }

 private:
  int fd_;
  bool failed_ = false;
};

}  // namespace platform
