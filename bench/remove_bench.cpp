// Times the removal of record 1 from a data file of 100 000 records with
// recdrop, beside dd moving the same bytes one record at a time in place
// (bs=1024 conv=notrunc) followed by the same cut, on the same machine and
// in the same run. Both leave the same file; that is checked.
//
//   remove_bench [RECORDS [DIR [RECDROP]]]
//
// RECORDS defaults to 100000, DIR to the system's temporary directory,
// RECDROP to the recdrop next to the benchmark's own folder (build/recdrop).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/testing/posix/process.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ProcessResult;
using platform::testing::RunProcess;

constexpr int kRecordSize = 1024;
constexpr int kRounds = 3;
constexpr int kTimeoutMs = 600000;

void WriteDataFile(const std::string& name, int records) {
  std::string rec(kRecordSize, '\0');
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  for (int n = 1; n <= records; ++n) {
    std::snprintf(rec.data(), rec.size(), "Rekord nr %d;", n);
    out.write(rec.data(), kRecordSize);
  }
}

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Ran(const ProcessResult& r, const char* what) {
  if (r.exit_code == 0) return true;
  std::fprintf(stderr, "%s failed (exit %d): %s\n", what, r.exit_code,
               r.err.c_str());
  return false;
}

// Best of the rounds, in milliseconds, each on a fresh copy of the data
// file; the file the last round left is kept in result. Negative on failure.
double BestMs(const std::string& file, int records,
              const std::function<bool()>& remove_first, std::string* result) {
  double best = -1;
  for (int round = 0; round < kRounds; ++round) {
    WriteDataFile(file, records);
    const auto start = std::chrono::steady_clock::now();
    if (!remove_first()) return -1;
    const std::chrono::duration<double, std::milli> took =
        std::chrono::steady_clock::now() - start;
    best = best < 0 ? took.count() : std::min(best, took.count());
  }
  *result = ReadAll(file);
  return best;
}

// recdrop FILE 1.
bool RemoveWithRecdrop(const std::string& recdrop, const std::string& file) {
  return Ran(RunProcess(recdrop, {file, "1"}, {}, kTimeoutMs), "recdrop");
}

// dd moving records 2.. one place down in place, then the cut.
bool RemoveWithDd(const std::string& file, int records) {
  const std::string cut_size =
      std::to_string(int64_t{records - 1} * kRecordSize);
  return Ran(RunProcess("dd",
                        {"if=" + file, "of=" + file, "bs=1024", "skip=1",
                         "conv=notrunc", "status=none"},
                        {}, kTimeoutMs),
             "dd") &&
         Ran(RunProcess("truncate", {"-s", cut_size, file}, {}, kTimeoutMs),
             "truncate");
}

// The recdrop of this build: build/bench/remove_bench -> build/recdrop.
std::string BuiltRecdrop(const char* argv0) {
  const fs::path self = platform::ProgramFileName(argv0);
  return (self.parent_path().parent_path() / "recdrop").string();
}

}  // namespace

int main(int argc, char** argv) {
  std::error_code ec;
  const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
  const fs::path dir =
      argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path(ec);
  const std::string recdrop = argc > 3 ? argv[3] : BuiltRecdrop(argv[0]);
  if (records < 2) {
    std::fprintf(stderr, "remove_bench: at least 2 records\n");
    return 1;
  }
  const std::string file =
      (dir / ("remove_bench_" + std::to_string(records) + ".dat")).string();

  std::string by_recdrop;
  const double recdrop_ms = BestMs(
      file, records, [&] { return RemoveWithRecdrop(recdrop, file); },
      &by_recdrop);
  std::string by_dd;
  const double dd_ms = BestMs(
      file, records, [&] { return RemoveWithDd(file, records); }, &by_dd);
  fs::remove(file, ec);

  if (recdrop_ms < 0 || dd_ms < 0) return 1;
  if (by_recdrop != by_dd ||
      by_recdrop.size() != static_cast<size_t>(records - 1) * kRecordSize) {
    std::fprintf(stderr, "remove_bench: recdrop and dd left different files\n");
    return 1;
  }
  std::printf("removing record 1 of %d records of %d bytes (best of %d)\n",
              records, kRecordSize, kRounds);
  std::printf("  recdrop FILE 1                          %9.1f ms\n",
              recdrop_ms);
  std::printf("  dd bs=1024 skip=1 conv=notrunc + cut    %9.1f ms\n", dd_ms);
  std::printf("  ratio recdrop / dd                      %9.2f\n",
              recdrop_ms / dd_ms);
  return 0;
}
