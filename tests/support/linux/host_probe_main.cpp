// host_probe env NAME...
// host_probe open PATH read|write
// host_probe create PATH
// host_probe stat PATH
// host_probe read PATH
// host_probe cup TERM
// host_probe colors TERM
//
// Asks the host backends one thing in a process of its own, for tests that
// need a fresh environment, another user or a call that might not return.
// Prints one line per answer: for env, "found VALUE" or "missing" for each
// NAME; for open, create and stat, the error code (0 on success); for read,
// the code of opening PATH for reading and, when it opened, the number of
// bytes a read of up to 11 gave; for cup, "cup" when the terminal can put
// the cursor at a cell, else "no cup"; for colors, "colors" when the
// terminal shows the 8 colours, else "no colors".
//
// Exit code: 0 the question was asked, 2 bad arguments.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/linux/term_caps.h"
#include "platform/platform.h"

namespace {

constexpr int kExitAsked = 0;
constexpr int kExitUsage = 2;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int Usage() {
  std::fprintf(stderr,
               "usage: host_probe env NAME... | open PATH read|write | "
               "create PATH | stat PATH | read PATH | cup TERM | colors TERM\n");
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string_view what = argv[1];
  platform::Vfs& vfs = platform::HostVfs();
  if (what == "env") {
    for (int i = 2; i < argc; ++i) {
      std::string value;
      Say(platform::HostEnvironment().Get(argv[i], &value) ? "found " + value
                                                           : "missing");
    }
    return kExitAsked;
  }
  if (what == "cup" && argc == 3) {
    Say(platform::CanAddressCursor(argv[2]) ? "cup" : "no cup");
    return kExitAsked;
  }
  if (what == "colors" && argc == 3) {
    Say(platform::ReadTermCaps(argv[2]).colors ? "colors" : "no colors");
    return kExitAsked;
  }
  if (argc != 3 && !(what == "open" && argc == 4)) return Usage();
  const std::string_view path = argv[2];
  platform::File* file = nullptr;
  if (what == "open") {
    const std::string_view mode = argv[3];
    if (mode != "read" && mode != "write") return Usage();
    const int access =
        mode == "read" ? platform::kAccessRead : platform::kAccessWrite;
    Say(std::to_string(
        vfs.Open(path, access, platform::kShareValueDenyNone, &file)));
  } else if (what == "create") {
    Say(std::to_string(vfs.Create(path, &file)));
  } else if (what == "stat") {
    platform::EntryKind kind;
    Say(std::to_string(vfs.Stat(path, &kind)));
  } else if (what == "read") {
    const int code = vfs.Open(path, platform::kAccessRead,
                              platform::kShareValueDenyNone, &file);
    std::string line = std::to_string(code);
    if (code == platform::kOk) {
      char buf[11];
      int32_t done = -1;
      vfs.Read(file, 0, buf, sizeof buf, &done);
      line.append(" ").append(std::to_string(done));
    }
    Say(line);
  } else {
    return Usage();
  }
  if (file != nullptr) vfs.Close(file);
  return kExitAsked;
}
