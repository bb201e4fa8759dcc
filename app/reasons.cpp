/*
 * Turns error codes and refused removals into code page 852 text and sends finished lines out.
 * Wording is looked up by code in tables, and a code without an entry still gets a general text
 * with its number. PassRefusalReason joins those words with file names shortened by ShownName, and
 * its callers hand the result to ReportLine. Text is converted to UTF-8 only as a line leaves for
 * standard error, so the pieces can be joined freely before that.
 */
#include "app/reasons.h"

#include <iterator>

#include "app/words.h"
#include "platform/cp852.h"
#include "recfile/port.h"
#include "screen/console_text.h"

namespace {

// The words of a code in a table; empty when it is not there.
std::string_view WordsOf(const words::CodeWords* first, const words::CodeWords* last,
                         int code) {
  // The first entry with the code wins; one with empty words would read as not found to the
  // callers.
  for (const words::CodeWords* w = first; w != last; ++w)
    if (w->code == code) return w->words;
  return {};
}

}  // namespace

std::string OpenRefusalReason(int code, platform::EntryKind kind) {
  // Tested before the table, which goes by the code alone and could not tell a folder from a file
  // without permission.
  if (code == platform::kErrAccessDenied && kind == platform::EntryKind::kDirectory)
    return std::string(words::kOpenRefusedFolder);
  const std::string_view reason =
      WordsOf(std::begin(words::kOpenRefusals), std::end(words::kOpenRefusals), code);
  if (!reason.empty()) return std::string(reason);
  return std::string(words::kOpenRefusedOther) + std::to_string(code) +
         std::string(words::kOpenRefusedOtherEnd);
}

void ReportRefusal(std::string_view name, std::string_view reason) {
  std::string line(words::kProgram);
  line += words::kRefusalSeparator;
  line += name;
  line += words::kRefusalSeparator;
  // Only the reason is converted: the name is already host text, and converting it too would
  // garble letters outside ASCII.
  line += platform::Cp852ToUtf8(reason);
  line += '\n';
  platform::CurrentConsole().WriteErrorLine(line);
}

std::string ShownName(std::string_view full) {
  std::string dir;
  // The separator check keeps a sibling folder whole: with "/data" current, "/data/a.dat" becomes
  // "a.dat", but "/database/a.dat" has "b" at index 5 and stays. If the current folder can't be
  // had, the full name is shown.
  if (platform::CurrentVfs().CurrentDir(&dir) == platform::kOk && !dir.empty() &&
      full.size() > dir.size() + 1 && full.substr(0, dir.size()) == dir &&
      platform::IsPathSeparator(full[dir.size()]))
    full.remove_prefix(dir.size() + 1);
  return platform::HostToCp852(full);
}

std::string CauseWords(int code) {
  std::string_view cause = WordsOf(std::begin(words::kCauses), std::end(words::kCauses), code);
  if (cause.empty()) cause = words::kCauseOther;
  return std::string(cause) + std::string(words::kCauseCode) + std::to_string(code);
}

std::string CauseInLine(int code) {
  return std::string(words::kCauseOpen) + CauseWords(code) + std::string(words::kCauseClose);
}

namespace {

// kOk means no cause was recorded, so the line gets no brackets.
std::string OptionalCause(int code) { return code != platform::kOk ? CauseInLine(code) : ""; }

}  // namespace

std::string PassRefusalReason(const RemovalOutcome& outcome, std::string_view journal,
                              std::string_view log) {
  using Refusal = RemovalOutcome::Refusal;
  switch (outcome.refusal) {
    case Refusal::kNameGone:
      return std::string(words::kNameGone);
    case Refusal::kNameUnchecked:
      return std::string(words::kNameUnchecked) + OptionalCause(outcome.cause);
    case Refusal::kNotReopened:
      return std::string(words::kNotReopened) + OptionalCause(outcome.cause);
    case Refusal::kTooManyRecords:
      return std::string(words::kTooManyRecords);
    // CauseWords, not CauseInLine, as kNoJournalEnd ends the text in place of kCauseClose.
    case Refusal::kNoJournal:
      return std::string(words::kNoJournal) + ShownName(journal) + std::string(words::kCauseOpen) +
             CauseWords(outcome.cause) + std::string(words::kNoJournalEnd);
    case Refusal::kNoLog:
      return std::string(words::kNoLog) + ShownName(log) + std::string(words::kCauseOpen) +
             CauseWords(outcome.cause) + std::string(words::kNoJournalEnd);
    case Refusal::kSeveralNames:
      return std::string(words::kSeveralNames);
    case Refusal::kNone:
      break;
  }
  return {};
}

void ReportLine(std::string_view cp852) {
  // ConsoleWriteLn takes code page 852 as it is; only the report stream below needs the conversion
  // and its own line end.
  if (CurrentPort().Watched()) {
    ConsoleWriteLn(cp852);
    return;
  }
  std::string line = platform::Cp852ToUtf8(cp852);
  line += '\n';
  platform::CurrentConsole().WriteReport(line);
}
