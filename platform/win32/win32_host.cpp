// The Windows host's backends installed as the current instances, the
// console chosen for the process, and the nesting of interrupt holds over
// the console control handler (win32_ending.h).
#include <windows.h>

#include <memory>

#include "platform/cp852.h"
#include "platform/host.h"
#include "platform/plain_console.h"
#include "platform/win32/win32_console.h"
#include "platform/win32/win32_ending.h"
#include "platform/win32/win32_streams.h"

namespace platform {

namespace {

Console& MakeHostConsole() {
  // Never destroyed: exit handlers may still write through it.
  if (Console* console = TakeProcessConsole()) return *console;
  // No console at all (a service, a scheduled task, a pipe from another
  // program): the lines go to standard output, nobody can answer a
  // question.
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  return *new PlainConsole(new Cp852LineSink(out), NewStreamSink(err),
                           SameFile(out, err));
}

}  // namespace

bool WriteStandardStream(StandardStream stream, std::string_view cp852) {
  return WriteStandardText(stream, Cp852ToUtf8(cp852));
}

bool WriteStandardText(StandardStream stream, std::string_view utf8) {
  // A console gets the text through its own text call, a file or a pipe
  // code page 852 bytes with CR LF line ends.
  const std::unique_ptr<ByteSink> sink(NewStreamSink(GetStdHandle(
      stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE)));
  sink->Write(utf8);
  return !sink->Failed();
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
