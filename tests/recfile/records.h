// Data files of recognisable records for tests: each record shows its id,
// so a test can tell which records a file holds, in which order, and
// whether one was zeroed or mixed. Standard C++ only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace recfile_test {

constexpr int kSize = 1024;

// Record `id`: every byte is 1 + id % 250 except the first four, which
// hold id itself. No record of ours is all zeros.
inline std::string RecordBytes(int id, int size = kSize) {
  std::string r(static_cast<size_t>(size), static_cast<char>(1 + id % 250));
  for (int i = 0; i < 4 && i < size; ++i)
    r[static_cast<size_t>(i)] = static_cast<char>((id >> (8 * i)) & 0xFF);
  return r;
}

// Record `id` alike to every other in the bytes a quick check reads (its
// first and last 16, the 32 around its middle): the id stands at byte 100
// and in the fill byte, which begins at byte 16 and ends 16 bytes before
// the middle. Only whole checks tell such records apart.
inline std::string AlikeEndsRecordBytes(int id, int size = kSize) {
  std::string r(static_cast<size_t>(size), '\x5A');
  const size_t middle = static_cast<size_t>(size) / 2;
  for (size_t i = 16; i + 16 < middle; ++i) r[i] = static_cast<char>(1 + id % 250);
  for (int i = 0; i < 4; ++i) r[100 + static_cast<size_t>(i)] = static_cast<char>((id >> (8 * i)) & 0xFF);
  return r;
}

// A file of records 0 .. count-1 followed by `extra` bytes of 'x'.
inline void WriteRecords(const std::string& path, int count, int extra = 0) {
  std::ofstream out(platform::testing::PathOf(path),
                    std::ios::binary | std::ios::trunc);
  for (int id = 0; id < count; ++id) out << RecordBytes(id);
  out << std::string(static_cast<size_t>(extra), 'x');
}

// A file of exactly these bytes.
inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(platform::testing::PathOf(path), std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(platform::testing::PathOf(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The ids of the whole records of a file's bytes, in order; -1 for a
// record that is none of ours (zeros, or a mix).
inline std::vector<int> IdsOf(const std::string& all) {
  std::vector<int> ids;
  for (size_t at = 0; at + kSize <= all.size(); at += kSize) {
    const std::string rec = all.substr(at, kSize);
    int id = 0;
    for (int i = 3; i >= 0; --i)
      id = (id << 8) | static_cast<uint8_t>(rec[static_cast<size_t>(i)]);
    ids.push_back(rec == RecordBytes(id) ? id : -1);
  }
  return ids;
}

// The same of a file.
inline std::vector<int> RecordIds(const std::string& path) {
  return IdsOf(ReadAll(path));
}

// The positions of runs (anything with `first` and `count`), one by one.
template <typename Runs>
std::vector<int32_t> PositionsOf(const Runs& runs) {
  std::vector<int32_t> positions;
  for (const auto& r : runs)
    for (int64_t i = 0; i < r.count; ++i) positions.push_back(static_cast<int32_t>(r.first + i));
  return positions;
}

// Records 0 .. count-1 as bytes.
inline std::string RecordsBytes(int count) {
  std::string all;
  for (int id = 0; id < count; ++id) all += RecordBytes(id);
  return all;
}

// 0 .. n-1 without the listed ids.
inline std::vector<int> IdsWithout(int n, std::vector<int> gone) {
  std::vector<int> ids;
  for (int id = 0; id < n; ++id)
    if (std::find(gone.begin(), gone.end(), id) == gone.end()) ids.push_back(id);
  return ids;
}

inline int64_t FileLength(const std::string& path) {
  return static_cast<int64_t>(std::filesystem::file_size(path));
}

}  // namespace recfile_test
