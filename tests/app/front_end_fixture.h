// The front end run inside the test process: the real record file engine on
// real data files in a fresh directory (behind a FaultVfs), the fake console
// in line mode (console lines collected as plain text) with the program's
// port for it (what boxes would show goes to the reports), the fake clock
// and environment; a test's own recording port in its place where one is
// made.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/ports.h"
#include "app/words.h"
#include "tests/app/one_at_a_time.h"
#include "tests/recfile/engine_fixture.h"

namespace front_end_test {

using recfile_test::kSize;

// What one run left: its console lines, exit code and the ids of the
// records in the file (see recfile_test::RecordIds).
struct RunResult {
  std::string out;
  int exit_code = -1;
  std::vector<int> ids;
  int64_t length = 0;
  bool operator==(const RunResult&) const = default;
};

inline void PrintTo(const RunResult& r, std::ostream* os) {
  *os << "exit " << r.exit_code << ", " << r.length << " bytes, records {";
  for (int id : r.ids) *os << ' ' << id;
  *os << " }, output:\n" << r.out;
}

class FrontEndTest : public recfile_test::EngineTest {
 protected:
  FrontEndTest() {
    host.console.SetDisplay(false);
    SetPort(&ConsolePort());
    // Faults are the data file's; the journal beside it works.
    vfs.FaultOnlyOn(Path());
  }

  // Runs the front end on a fresh file of `records` records (plus `extra`
  // bytes) named "2019W417.3", with the arguments after the file name.
  RunResult Run(int records, const std::vector<std::string>& args,
                RemovalMode mode = RemovalMode::kOnePass, int extra = 0) {
    FreshFile(records, extra);
    return RunOnFile(args, mode);
  }

  // A new file of `records` records (plus `extra` bytes), without the
  // journal a run before may have left beside it.
  void FreshFile(int records, int extra = 0) {
    recfile_test::WriteRecords(Path(), records, extra);
    std::filesystem::remove(platform::testing::PathOf(JournalNameOf(Path())));
  }

  // Runs the front end on the file as it stands.
  RunResult RunOnFile(const std::vector<std::string>& args,
                      RemovalMode mode = RemovalMode::kOnePass) {
    std::vector<std::string> words = {"recdrop", Path()};
    words.insert(words.end(), args.begin(), args.end());
    host.console.plain.clear();
    RunResult r;
    r.exit_code = RunFrontEndWith(mode, words);
    r.out = host.console.plain;
    r.ids = recfile_test::RecordIds(Path());
    r.length = recfile_test::FileLength(Path());
    return r;
  }

  // The console lines of a run on the standard file, between the banner
  // and the closing line.
  std::string Lines(const std::vector<std::string>& lines) const {
    std::string out = std::string(words::kBanner) + "\n" + std::string(words::kFileLine) + Path() + "\n";
    for (const std::string& line : lines) out += line + "\n";
    return out + std::string(words::kLastLine) + "\n";
  }
};

}  // namespace front_end_test
