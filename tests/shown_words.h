// The program's words as a test reads them on a screen, in a report or on
// a line, taken from the layers' own homes of them (app/words.h,
// recfile/words.h, dialogs/words.h), so that the tests do not state them
// again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dialogs/words.h"
#include "platform/cp852.h"
#include "recfile/words.h"

namespace shown {

// The lines of a message box's text as the box holds them (0x0D ends a
// line, 0x03 at its start centres it and is not shown), code page 852,
// the blanks around them kept.
inline std::vector<std::string> BoxLines(std::string_view text) {
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    const size_t end = text.find('\r', start);
    std::string line(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (!line.empty() && line[0] == '\x03') line.erase(0, 1);
    lines.push_back(line);
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

// The same lines without the blanks around them, as a report or the
// question asked as text writes them.
inline std::vector<std::string> ReportLines(std::string_view text) {
  std::vector<std::string> lines = BoxLines(text);
  for (std::string& line : lines) {
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
  }
  return lines;
}

// Code page 852 lines in UTF-8, each ending in "\n".
inline std::string Utf8Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += platform::Cp852ToUtf8(line) + "\n";
  return out;
}

// The lock question's lines as a report gives them ("NET Info", ...), and
// its last line, which a screen is watched for.
inline std::vector<std::string> QuestionLines() { return ReportLines(words::kBlockedQuestion); }
inline std::string QuestionLastLine() { return QuestionLines().back(); }

// The box's title of a question, as a report gives it: "Informacja".
inline std::string InformationTitle() { return ReportLines(words::kTitleInformation).front(); }

// After a question that nobody could answer, in UTF-8.
inline std::string DeclinedNote() { return platform::Cp852ToUtf8(words::kDeclinedNote); }

}  // namespace shown
