// The Windows host's backends installed as the current instances, the
// console chosen for standard output, and the nesting of interrupt holds
// over the console control handler (win32_ending.h).
#include <windows.h>

#include <string>

#include "platform/cp852.h"
#include "platform/host.h"
#include "platform/plain_console.h"
#include "platform/win32/win32_console.h"
#include "platform/win32/win32_ending.h"
#include "platform/win32/win32_text.h"

namespace platform {

namespace {

// Standard output or error that is no console (a file, a pipe): text goes
// out as the program stores it, code page 852 bytes with CR LF line ends.
// A write that fails is remembered (Failed); a stream the program was
// started without (no handle) takes everything and fails nothing.
class Cp852LineSink : public ByteSink {
 public:
  explicit Cp852LineSink(HANDLE out) : out_(out) {}

  bool Failed() const override { return failed_; }

  void Write(std::string_view utf8) override {
    if (out_ == nullptr || out_ == INVALID_HANDLE_VALUE) return;
    std::string bytes;
    const std::string text = Utf8ToCp852(utf8);
    bytes.reserve(text.size() + 8);
    for (const char c : text) {
      if (c == '\n' && !last_was_cr_) bytes += '\r';
      bytes += c;
      last_was_cr_ = c == '\r';
    }
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
      DWORD put = 0;
      const DWORD want = static_cast<DWORD>(left > 65536 ? 65536 : left);
      if (!WriteFile(out_, p, want, &put, nullptr) || put == 0) {
        failed_ = true;
        return;
      }
      p += put;
      left -= put;
    }
  }

 private:
  HANDLE out_;
  bool last_was_cr_ = false;
  bool failed_ = false;
};

// Whether two handles are the same file (standard output and error sent
// to one file or pipe).
bool SameFile(HANDLE a, HANDLE b) {
  if (a == b) return true;
  BY_HANDLE_FILE_INFORMATION ia, ib;
  return GetFileInformationByHandle(a, &ia) &&
         GetFileInformationByHandle(b, &ib) &&
         ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

Console& MakeHostConsole() {
  // Never destroyed: exit handlers may still write through it.
  if (Console* console = TakeStdoutConsole()) return *console;
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  return *new PlainConsole(new Cp852LineSink(out), new Cp852LineSink(err),
                           SameFile(out, err));
}

}  // namespace

bool WriteStandardStream(StandardStream stream, std::string_view cp852) {
  const HANDLE out = GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE
                                                                      : STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (out != nullptr && out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode)) {
    std::wstring wide;
    if (!WideFromUtf8(Cp852ToUtf8(cp852), &wide)) return false;
    DWORD put = 0;
    return WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &put,
                         nullptr) &&
           put == wide.size();
  }
  Cp852LineSink sink(out);
  sink.Write(Cp852ToUtf8(cp852));
  return !sink.Failed();
}

Console& HostConsole() {
  static Console& console = MakeHostConsole();
  return console;
}

void InstallHostBackends() {
  SetVfs(&HostVfs());
  SetEnvironment(&HostEnvironment());
  SetClock(&HostClock());
  SetConsole(&HostConsole());
  InstallEndingHandler();
}

}  // namespace platform
