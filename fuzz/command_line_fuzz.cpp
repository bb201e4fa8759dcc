// The whole command line: the real front end, start-up included, on a data
// file in memory and the test console in line mode, with any arguments.
// The program's own way of removing (one pass) must leave the same file,
// print the same lines, report the same and end with the same code as the
// plain one removal at a time that every removal of the program stands for
// (the reference of tests/app/one_at_a_time.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "app/app.h"
#include "app/number.h"
#include "app/ports.h"
#include "platform/platform.h"
#include "tests/app/one_at_a_time.h"
#include "tests/support/fake_host.h"
#include "tests/support/memory_vfs.h"

using front_end_test::RemovalMode;

namespace {

constexpr int kRecordSize = 1024;
const std::string kData = "/qz/2019W417.3";

// Records that show their place: record n is n's bytes all through, then
// a byte of its own at each end.
std::string DataFile(int records, int extra) {
  std::string bytes;
  for (int n = 1; n <= records; ++n) {
    std::string r(kRecordSize, static_cast<char>(n));
    r.front() = 'A';
    r.back() = static_cast<char>('a' + n % 26);
    bytes += r;
  }
  return bytes + std::string(static_cast<size_t>(extra), 'z');
}

struct Outcome {
  int exit_code;
  std::string out;
  std::string reports;
  std::string file;
  bool operator==(const Outcome&) const = default;
};

// held_record: another station holds a lock on that record (0-based) all
// the while; -1: nobody does.
Outcome Run(const std::string& file, std::vector<std::string> args,
            RemovalMode mode, int held_record) {
  platform::testing::FakeHost host;
  host.console.SetDisplay(false);
  platform::testing::MemoryVfs vfs;
  vfs.AddFolder("/qz");
  vfs.SetCurrentDir("/qz");
  vfs.SetFile(kData, file);
  platform::File* other = nullptr;
  if (held_record >= 0) {
    vfs.Open(kData, platform::kAccessReadWrite, platform::kShareValueDenyNone, &other);
    vfs.Lock(other, static_cast<uint32_t>(held_record) * kRecordSize, kRecordSize, true);
  }
  platform::Vfs* prev = platform::SetVfs(&vfs);

  // A fresh engine with the program's port for a console no one sees.
  ResetEngine();
  SetPort(&ConsolePort());
  args.insert(args.begin(), "recdrop");
  Outcome o;
  o.exit_code = front_end_test::RunFrontEndWith(mode, args);
  o.out = host.console.plain;
  o.reports = host.console.reports;
  o.file = vfs.FileBytes(kData);
  platform::SetVfs(prev);
  return o;
}

// A range the one-at-a-time removal would spend ages on: each repetition
// is a removal of its own.
bool LongRange(const std::vector<std::string>& args) {
  if (args.size() < 4 || (args[1] != "-Z" && args[1] != "-z")) return false;
  int32_t from = 0, to = 0;
  return ReadNumber(platform::HostToCp852(args[2]), &from) &&
         ReadNumber(platform::HostToCp852(args[3]), &to) &&
         int64_t{to} - from > 64;
}

}  // namespace

// Input: the record count (low 5 bits) and the bytes of a partial record
// (top 3 bits: 0, 1, 512 or 1023 of them, or none), then the arguments after
// the file name, separated by NUL bytes. When the first argument starts with
// "@", it takes the file name's place. When it starts with "#" and a digit
// d, another station holds record d + 1 locked (and the argument is
// dropped).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int records = data[0] & 31;
  static constexpr int kExtra[] = {0, 0, 0, 0, 0, 1, 512, 1023};
  const int extra = kExtra[data[0] >> 5];
  std::vector<std::string> args;
  std::string word;
  for (size_t i = 1; i < size && args.size() < 12; ++i) {
    if (data[i] == 0) {
      args.push_back(word);
      word.clear();
    } else {
      word.push_back(static_cast<char>(data[i]));
    }
  }
  if (size > 1 && args.size() < 12) args.push_back(word);
  int held = -1;
  if (!args.empty() && args[0].size() >= 2 && args[0][0] == '#' &&
      args[0][1] >= '0' && args[0][1] <= '9') {
    held = args[0][1] - '0';
    args.erase(args.begin());
  }
  if (!args.empty() && !args[0].empty() && args[0][0] == '@')
    args[0].erase(0, 1);
  else
    args.insert(args.begin(), kData);
  if (LongRange(args)) return 0;
  // A lock held for good and minutes to wait for it: the tries of every
  // question's minutes, however fast the test clock, are no input's worth.
  if (held >= 0 && ParseArguments([&] {
                     std::vector<std::string> all = args;
                     all.insert(all.begin(), "recdrop");
                     return all;
                   }()).wait_minutes > 0)
    return 0;

  const std::string file = DataFile(records, extra);
  const Outcome one_pass = Run(file, args, RemovalMode::kOnePass, held);
  const Outcome one_at_a_time = Run(file, args, RemovalMode::kOneAtATime, held);

  Check(one_pass == one_at_a_time);
  const int code = one_pass.exit_code;
  // --scan finds a partial record or odd ones: kExitDamagedFound; --undo
  // with nothing in the log to put back: kExitUndoRefused.
  Check(code == 0 || code == 1 || code == platform::kExitNotAllRemoved ||
        code == platform::kExitDamagedFound || code == platform::kExitUndoRefused);
  // Removals only take whole records away; nothing is written over.
  Check(one_pass.file.size() <= file.size());
  return 0;
}
