// What the end-to-end tests of passes share: the real program run in a
// fresh folder on files of recognisable records, under strace where a
// test kills it at a chosen call, and the lines the runs print.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/words.h"
#include "tests/recfile/records.h"
#include "tests/support/linux/process.h"
#include "tests/support/temp_dir.h"

namespace pass_kit {

namespace fs = std::filesystem;
using platform::testing::Process;
using platform::testing::ProcessOptions;
using platform::testing::ProcessResult;
using platform::testing::RunProcess;
using recfile_test::IdsWithout;

inline const std::string kRecdrop = RD_BUILD_DIR "/recdrop";
inline const std::string kLockHolder = RD_BUILD_DIR "/support/lock_holder";
inline constexpr int kTimeoutMs = 120000;
inline constexpr int kSize = recfile_test::kSize;
// The lines of the finishing run, from the front end's words.
inline const std::string kCompleted(words::kFinished);
inline const std::string kAsBefore(
    words::kAsBeforeJournal.substr(0, words::kAsBeforeJournal.find(':')));
inline const std::string kRepeated(words::kSameRemoval);
inline const std::string kNotDone(words::kOtherRemoval);
inline const std::string kOpened = std::string(words::kBanner) + "\n" +
                                   std::string(words::kFileLine) + "2019W417.3\n";
inline const std::string kRefused(words::kRefusedWhy);
inline const std::string kUnreadable =
    std::string(words::kUnreadable) + "2019W417.3.rdj" + std::string(words::kUnreadableWhy);
inline const std::string kResume(words::kResume);

inline bool StraceWorks() {
  static const bool works =
      RunProcess("strace", {"-qq", "-o", "/dev/null", "true"}, {}, 10000).exit_code == 0;
  return works;
}

// Records of a file: record `id` as records.h makes it, or all zeros where
// `zeroed` says (every n-th, or the ids listed); every_zeroed -1: records
// alike in every byte a quick check reads.
inline std::string FileBytes(int records, int every_zeroed = 0, const std::vector<int>& zeroed = {}) {
  std::string bytes;
  for (int id = 0; id < records; ++id) {
    const bool zero = (every_zeroed > 0 && id % every_zeroed == every_zeroed - 1) ||
                      std::find(zeroed.begin(), zeroed.end(), id) != zeroed.end();
    bytes += zero                ? std::string(kSize, '\0')
             : every_zeroed < 0 ? recfile_test::AlikeEndsRecordBytes(id)
                                : recfile_test::RecordBytes(id);
  }
  return bytes;
}

// The bytes of a file without the records at the positions listed.
inline std::string Without(const std::string& bytes, const std::vector<int>& gone) {
  std::string out;
  for (size_t at = 0; at + kSize <= bytes.size(); at += kSize)
    if (std::find(gone.begin(), gone.end(), static_cast<int>(at / kSize)) == gone.end())
      out += bytes.substr(at, kSize);
  return out;
}

using recfile_test::WriteBytes;

class PassTest : public ::testing::Test {
 protected:
  std::string Data() const { return dir_.Path("2019W417.3"); }
  std::string Journal() const { return Data() + ".rdj"; }

  void Fresh(const std::string& bytes) {
    WriteBytes(Data(), bytes);
    fs::remove_all(Journal());
  }

  // recdrop with arguments after the file's name (in the folder, by its
  // short name), under strace with the given options when any.
  ProcessResult Run(const std::vector<std::string>& args,
                    const std::vector<std::string>& strace = {},
                    const std::string& name = "2019W417.3") {
    std::vector<std::string> all = strace;
    if (!strace.empty()) all.push_back(kRecdrop);
    all.push_back(name);
    all.insert(all.end(), args.begin(), args.end());
    ProcessOptions options;
    options.dir = dir_.path();
    return RunProcess(strace.empty() ? kRecdrop : "strace", all, options, kTimeoutMs);
  }

  // A run killed at the n-th call of a kind on a file.
  ProcessResult Killed(const std::vector<std::string>& args, const std::string& path,
                       const std::string& call, int n, const std::string& name = "2019W417.3") {
    return Run(args,
               {"-f", "-qq", "-o", "/dev/null", "-P", path, "-e",
                "inject=" + call + ":signal=SIGKILL:when=" + std::to_string(n)},
               name);
  }

  // The calls of one name that a run makes on a file, on the thread that
  // makes the most of them: strace counts each thread's calls apart, and a
  // kill at the n-th comes at the first thread to make its n-th (the data
  // file is flushed beside the moves and after them).
  int CallsOf(const std::string& call, const std::vector<std::string>& args,
              const std::string& path) {
    const std::string trace = dir_.Path("trace");
    Run(args, {"-f", "-qq", "-P", path, "-o", trace});
    std::ifstream in(trace);
    std::istringstream lines(std::string(std::istreambuf_iterator<char>(in), {}));
    std::map<std::string, int> by_thread;
    int most = 0;
    for (std::string line; std::getline(lines, line);) {
      const size_t at = line.find_first_not_of("0123456789 ");
      if (at == std::string::npos || line.compare(at, call.size() + 1, call + "(") != 0) continue;
      most = std::max(most, ++by_thread[line.substr(0, at)]);
    }
    return most;
  }

  // Every point where a kill may come: each write and flush of the journal
  // and of the data file, and the cut.
  struct Point {
    std::string path, call;
    int n;
  };
  std::vector<Point> KillPoints(const std::string& bytes, const std::vector<std::string>& args) {
    return KillPoints([&] { Fresh(bytes); }, args);
  }
  // The same from the state `fresh` makes, on the files listed as well.
  std::vector<Point> KillPoints(const std::function<void()>& fresh,
                                const std::vector<std::string>& args,
                                const std::vector<std::string>& more = {}) {
    std::vector<Point> points;
    std::vector<std::string> paths = {Journal(), Data()};
    paths.insert(paths.end(), more.begin(), more.end());
    for (const std::string& path : paths) {
      for (const std::string call : {"pwrite64", "fdatasync"}) {
        fresh();
        const int calls = CallsOf(call, args, path);
        for (int n = 1; n <= calls; ++n) points.push_back({path, call, n});
      }
    }
    fresh();
    EXPECT_EQ(CallsOf("ftruncate", args, Data()), 1) << "the cut";
    points.push_back({Data(), "ftruncate", 1});
    return points;
  }

  // A journal left by `args` killed at the n-th write of the data file.
  void LeaveAJournal(const std::string& bytes, const std::vector<std::string>& args, int write) {
    Fresh(bytes);
    ASSERT_EQ(Killed(args, Data(), "pwrite64", write).exit_code, 128 + 9);
    ASSERT_TRUE(fs::exists(Journal()));
  }

  platform::testing::TempDir dir_;
};

}  // namespace pass_kit
