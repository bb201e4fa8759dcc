// What the journal of a pass and the removal log cost: the removal of
// record 1 of a file of RECORDS records (1024 bytes each) without either,
// with the journal, and with the journal and the log (as the program
// makes it), in turns on the same file in DIR (a local folder, or a
// share's mount), the file grown back by one record after each. Prints the
// median and the best of ROUNDS removals each, in time and in the
// processor time the process took (std::clock: steadier on a machine
// others share), and the ratios of the medians: the journal's against
// neither, the log's against the journal alone.
//
//   journal_bench DIR [RECORDS [ROUNDS [ONLY]]]      (100000, 7)
//   JOURNAL_BENCH_BLOCK_KIB=N  the move block (MoveBufferSize), in KiB
//   JOURNAL_BENCH_WINDOW=N     blocks read before they are written
//                              (MoveWindowBlocks)
//
// ONLY "without", "with" or "logged" makes the removals of that kind alone, for a
// counter of instructions (perf stat -e instructions) run once for each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/platform.h"
#include "recfile/journal.h"
#include "recfile/recfile.h"
#include "recfile/removal_log.h"

namespace {

constexpr int kSize = 1024;

std::string Record(int id) {
  std::string r(kSize, static_cast<char>('a' + id % 26));
  r.replace(0, std::to_string(id).size(), std::to_string(id));
  return r;
}

enum Kind { kPlain, kJournal, kLogged, kKinds };

struct Took {
  double wall = 0, cpu = 0;  // seconds
};

// One removal of record 1 of a kind.
Took RemoveFirst(const std::string& path, Kind kind) {
  RecordFile file;
  file.Init(path, kSize);
  if (!file.Open()) {
    std::fprintf(stderr, "journal_bench: cannot open %s\n", path.c_str());
    std::exit(1);
  }
  JournalPasses = kind != kPlain;
  LogRemovals = kind == kLogged;
  RemovalOutcome outcome;
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpu_start = std::clock();
  const bool ok = file.RemoveRecords({RemovalRun{0, 1}}, &outcome);
  const std::clock_t cpu_end = std::clock();
  const auto end = std::chrono::steady_clock::now();
  file.Finish();
  if (!ok || HasJournal(path)) {
    std::fprintf(stderr, "journal_bench: the removal failed\n");
    std::exit(1);
  }
  return {std::chrono::duration<double>(end - start).count(),
          static_cast<double>(cpu_end - cpu_start) / CLOCKS_PER_SEC};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: journal_bench DIR [RECORDS [ROUNDS]]\n");
    return 2;
  }
  const std::string path = std::string(argv[1]) + "/2019W417.3";
  const int records = argc > 2 ? std::atoi(argv[2]) : 100000;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 7;
  const std::string only = argc > 4 ? argv[4] : "";
  if (const char* kib = std::getenv("JOURNAL_BENCH_BLOCK_KIB")) MoveBufferSize = std::atoi(kib) * 1024;
  if (const char* blocks = std::getenv("JOURNAL_BENCH_WINDOW")) MoveWindowBlocks = std::atoi(blocks);
  platform::SetVfs(&platform::HostVfs());
  platform::SetClock(&platform::HostClock());
  platform::SetEnvironment(&platform::HostEnvironment());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int id = 0; id < records; ++id) out << Record(id);
  }
  // Wall and processor seconds of each kind.
  std::vector<double> wall[kKinds], cpu[kKinds];
  const char* words[kKinds] = {"without", "with", "logged"};
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < kKinds; ++turn) {
      const auto kind = static_cast<Kind>((round + turn) % kKinds);
      if (!only.empty() && only != words[kind]) continue;
      const Took took = RemoveFirst(path, kind);
      wall[kind].push_back(took.wall);
      cpu[kind].push_back(took.cpu);
      std::ofstream(path, std::ios::binary | std::ios::app) << Record(records + round);
    }
  }
  std::remove(path.c_str());
  std::remove(LogNameOf(path).c_str());
  if (!only.empty()) return 0;
  std::printf("removal of record 1 of %d, %d rounds each, move block %d KiB, %d a window\n",
              records, rounds, MoveBufferSize / 1024, MoveWindowBlocks);
  const char* names[kKinds] = {"without the journal", "with the journal", "and the log"};
  for (int k : {kPlain, kJournal, kLogged})
    std::printf("  %-21s median %.4f s (processor %.4f s), best %.4f s\n", names[k],
                Median(wall[k]), Median(cpu[k]),
                *std::min_element(wall[k].begin(), wall[k].end()));
  std::printf("  ratio with/without (medians): %.3f time, %.3f processor\n",
              Median(wall[kJournal]) / Median(wall[kPlain]),
              Median(cpu[kJournal]) / Median(cpu[kPlain]));
  std::printf("  ratio log/journal alone (medians): %.3f time, %.3f processor\n",
              Median(wall[kLogged]) / Median(wall[kJournal]),
              Median(cpu[kLogged]) / Median(cpu[kJournal]));
  return 0;
}
