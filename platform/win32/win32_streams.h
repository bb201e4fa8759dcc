// Standard output and standard error of the Windows program when text goes
// out on them as a stream: the console lines when standard output is
// redirected, and the reports.
//
// A file or a pipe gets code page 852 bytes with CR LF line ends, the form
// the program stores its texts in. A console gets the text through
// WriteConsoleW, as UTF-16, so that it shows the letters right whatever
// its code page (437, 850 and 65001 are common; bytes of code page 852
// written with WriteFile come out wrong there).
#pragma once

#include <windows.h>

#include "platform/byte_sink.h"

namespace platform {

// Whether a handle is a console (a screen buffer or the console input).
bool IsConsoleHandle(HANDLE h);

// Whether two handles are the same file (standard output and error sent to
// one file or pipe).
bool SameFile(HANDLE a, HANDLE b);

// A sink over a handle. A write that fails is remembered (Failed); a
// stream the program was started without (no handle) takes everything and
// fails nothing.
class HandleSink : public ByteSink {
 public:
  explicit HandleSink(HANDLE out) : out_(out) {}
  bool Failed() const override { return failed_; }

 protected:
  HANDLE out_;
  bool last_was_cr_ = false;
  bool failed_ = false;
};

// UTF-8 in, code page 852 bytes with CR LF line ends out, written with
// WriteFile.
class Cp852LineSink : public HandleSink {
 public:
  using HandleSink::HandleSink;
  void Write(std::string_view utf8) override;
};

// UTF-8 in, UTF-16 with CR LF line ends out, written with WriteConsoleW to
// a console screen buffer.
class ConsoleTextSink : public HandleSink {
 public:
  using HandleSink::HandleSink;
  void Write(std::string_view utf8) override;
};

// The sink for a standard stream: a console's own text call when it is a
// console, code page 852 bytes otherwise. Never destroyed by the program.
ByteSink* NewStreamSink(HANDLE h);

}  // namespace platform
