// What a fault sweep checks after each run of recdrop on a file of
// recognisable records (tests/recfile/records.h), whether the run was made
// in the test process or by the real program: no record zeroed or altered,
// none lost that was not to be removed, records twice only where the run
// said so (exit code 3) and next to their copies, the result words and the
// exit code matching the file. A run whose cut or close may not have
// reached the disk (exit code 3 too) says so, holds what its words say,
// and names the records that an uncut file would hold twice.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/words.h"
#include "tests/recfile/records.h"

namespace sweep_check {

// A run: a file of `records` records and the arguments after its name.
struct SweepCase {
  const char* name;
  int records;
  std::vector<std::string> args;
};

inline void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

// Small files and a block of two records give several blocks per pass.
// clang-format off
inline const std::vector<SweepCase> kSweepCases = {
    {"list_with_gaps", 12, {"2", "5", "6", "9"}},
    {"list_past_the_end", 8, {"3", "7", "9"}},
    {"range", 12, {"-Z", "3", "7"}},
    {"tail", 12, {"-T", "8"}},
};
// clang-format on

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The console lines after the banner and the line naming the file.
inline std::vector<std::string> ResultLines(const std::string& out) {
  std::vector<std::string> lines = SplitLines(out);
  if (lines.size() >= 2 && lines[1].rfind("Usuwanie danych", 0) == 0)
    lines.erase(lines.begin(), lines.begin() + 2);
  return lines;
}

// The damage lines: the moves stopped, the cut or the close may not have
// reached the disk.
inline const std::string kDamage = "BLAD : usuwanie przerwane";
inline const std::string kUnsure = "BLAD : zapis na dysk nieudany";
inline const std::string kCloseFailed = "BLAD : zamkniecie pliku nieudane";
// A journal beside the file that cannot be read (a failed open or read of
// it): nothing changed.
inline const std::string kJournalUnread = "BLAD : dziennika ";

// The numbers of a damage line's records ("... rekordy nr 6, 8-10." -> 6 8
// 9 10); none when it names none.
inline std::set<int> NamedNumbers(const std::string& line) {
  std::set<int> named;
  const std::string kNumbers = "rekordy nr ";
  const size_t at = line.find(kNumbers);
  if (at == std::string::npos) return named;
  std::string list = line.substr(at + kNumbers.size());
  list = list.substr(0, list.find('.'));
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ',');) {
    const size_t dash = item.find('-');
    const int first = std::atoi(item.c_str());
    const int last =
        dash == std::string::npos ? first : std::atoi(item.c_str() + dash + 1);
    for (int n = first; n <= last; ++n) named.insert(n);
  }
  return named;
}

// The ids the run is asked to remove that the file has.
inline std::vector<int> Planned(const SweepCase& c) {
  std::vector<int> planned;
  if (c.args[0] == "-Z") {
    for (int nr = std::atoi(c.args[1].c_str());
         nr <= std::atoi(c.args[2].c_str()) && nr <= c.records; ++nr)
      planned.push_back(nr - 1);
  } else if (c.args[0] != "-T") {
    for (const std::string& a : c.args)
      if (std::atoi(a.c_str()) <= c.records)
        planned.push_back(std::atoi(a.c_str()) - 1);
  }
  return planned;
}

// The ids the result words say are gone.
inline std::set<int> SaidGone(const SweepCase& c,
                              const std::vector<std::string>& lines) {
  std::set<int> gone;
  if (c.args[0] == "-Z") {
    const int from = std::atoi(c.args[1].c_str());
    int k = 0;
    for (const std::string& line : lines)
      if (line == "TRUE") gone.insert(from - 1 + k++);
  } else if (c.args[0] == "-T") {
    if (!lines.empty() && lines[0] == "TRUE")
      for (int id = std::atoi(c.args[1].c_str()) - 1; id < c.records; ++id)
        gone.insert(id);
  } else {
    for (const std::string& line : lines) {
      int nr = 0;
      char word[8] = {};
      if (std::sscanf(line.c_str(), "Nr :%d %7s", &nr, word) == 2 &&
          std::string(word) == "TRUE")
        gone.insert(nr - 1);
    }
  }
  return gone;
}

// Checks the file's ids against the run's lines and exit code.
inline void CheckLeftAsSaid(const SweepCase& c, int exit_code,
                            const std::vector<std::string>& lines,
                            const std::vector<int>& ids) {
  using recfile_test::IdsWithout;
  for (int id : ids) ASSERT_GE(id, 0) << "a record zeroed or altered";
  const std::set<int> gone = SaidGone(c, lines);
  const std::vector<int> expected =
      IdsWithout(c.records, std::vector<int>(gone.begin(), gone.end()));
  const std::string line = lines.size() >= 2 ? lines[lines.size() - 2] : "";
  const bool damaged = line.rfind(kDamage, 0) == 0;
  const bool unsure = line.rfind(kUnsure, 0) == 0 || line.rfind(kCloseFailed, 0) == 0;
  std::map<int, int> times;
  for (int id : ids) ++times[id];
  switch (exit_code) {
    case 0:
    case 1:  // the usage text: the file could not be opened
    case 2:  // the critical report: the count could not be read
      ASSERT_FALSE(damaged || unsure);
      // The file holds exactly what the words say.
      EXPECT_EQ(ids, expected);
      break;
    case 3: {
      if (line.rfind(kJournalUnread, 0) == 0) {
        EXPECT_EQ(ids, IdsWithout(c.records, {}));
        break;
      }
      if (unsure) {
        EXPECT_EQ(lines.back(), words::kLastLine);
        // As the system has it now, the file holds what the words say; the
        // line names what an uncut file would hold twice: the survivors
        // among the last records, as many as were cut.
        EXPECT_EQ(ids, expected);
        std::set<int> would_be_twice;
        if (line.rfind(kUnsure, 0) == 0 && c.args[0] != "-T") {
          for (int id = c.records - static_cast<int>(gone.size()); id < c.records; ++id)
            if (gone.count(id) == 0) would_be_twice.insert(id + 1);
        }
        EXPECT_EQ(NamedNumbers(line), would_be_twice);
        break;
      }
      ASSERT_TRUE(damaged) << "exit code 3 without the line";
      EXPECT_EQ(lines.back(), words::kLastLine);
      // Places before some limit hold the order the whole pass makes,
      // places from it on what they held before: each double stands in
      // the old order, its copy in the new. The words say TRUE for the
      // planned records before the limit.
      ASSERT_EQ(static_cast<int>(ids.size()), c.records) << "not cut";
      const std::vector<int> planned = Planned(c);
      const std::vector<int> layout = IdsWithout(c.records, planned);
      size_t limit = ids.size();
      while (limit > 0 && ids[limit - 1] == static_cast<int>(limit - 1)) --limit;
      for (size_t q = 0; q < limit; ++q) {
        ASSERT_LT(q, layout.size());
        EXPECT_EQ(ids[q], layout[q]) << "place " << q;
      }
      std::set<int> before_limit;
      for (int id : planned)
        if (id < static_cast<int>(limit)) before_limit.insert(id);
      EXPECT_EQ(gone, before_limit);
      std::set<int> twice;
      for (const auto& [id, count] : times) {
        EXPECT_LE(count, 2);
        if (count == 2) twice.insert(id + 1);
      }
      EXPECT_EQ(twice, NamedNumbers(lines[lines.size() - 2]));
      break;
    }
    default:
      FAIL() << "exit code " << exit_code;
  }
  for (int id : expected) EXPECT_GE(times[id], 1) << "record " << id << " lost";
}

}  // namespace sweep_check
