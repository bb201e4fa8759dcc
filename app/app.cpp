#include "app/app.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/looking.h"
#include "app/ports.h"
#include "app/reasons.h"
#include "app/startup.h"
#include "app/undoing.h"
#include "app/words.h"
#include "platform/platform.h"
#include "recfile/port.h"
#include "screen/console_text.h"

namespace {

constexpr uint16_t kRecordSize = 1024;

int ShowUsage() {
  for (std::string_view line : words::kUsage) ConsoleWriteLn(line);
  return platform::kExitUsage;
}

// The usage text for a file alone: it says, on standard error, when the
// file has a pass to finish.
int ShowUsageFor(const Plan& plan) {
  const int code = ShowUsage();
  if (!plan.file.empty() && HasJournal(plan.file)) {
    const std::string line = std::string(words::kJournalWaits) +
                             platform::HostToCp852(plan.file) + std::string(words::kJournalWaitsEnd);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  }
  return code;
}

std::string Number(int64_t n) { return std::to_string(n); }

// The usage text, then why the data file could not be opened, last.
int RefuseToOpen(const RecordFile& file, std::string_view name) {
  platform::EntryKind kind = platform::EntryKind::kNone;
  if (file.lastError == platform::kErrAccessDenied)
    platform::CurrentVfs().Stat(name, &kind);
  const int code = ShowUsage();
  ReportRefusal(name, OpenRefusalReason(file.lastError, kind));
  return code;
}

bool AnswersAtOnce(const Plan& plan) {
  return plan.form == Form::kHelp || plan.form == Form::kVersion;
}

// --help and --version: their lines in one plain write to standard output,
// as a line tool answers them, with the user's screen left as it is. The
// usage text continues the banner's sentence, so --help shows both.
int AnswerAtOnce(const Plan& plan) {
  std::string text;
  if (plan.form == Form::kVersion) {
    text.append(words::kProgram).append(" " RD_VERSION "\n");
  } else {
    text.append(words::kBanner).append("\n");
    for (std::string_view line : words::kUsage) text.append(line).append("\n");
    for (std::string_view line : MoreHelpLines()) text.append(line).append("\n");
  }
  return platform::WriteLinesAtOnce(text);
}

// Cuts the file before record Nr, under the whole-file lock a removal takes.
Removals CutTail(FrontEndRun& run) {
  const Plan& plan = run.plan;
  if (!plan.error_line.empty()) {
    ConsoleWriteLn(plan.error_line);
    ++run.not_removed;
    return Removals::kDone;
  }
  if (!run.file.SeekRecord(plan.tail - 1)) {
    ConsoleWriteLn(std::string(words::kSeekFailed) + Number(plan.tail));
    ++run.not_removed;
    return Removals::kDone;
  }
  AskAbout(plan.file, RecordsAsked(plan, 0));
  const platform::KeepInterruptsHeld keep;
  return RemoveTailAndSay(run);
}

}  // namespace

int RunRecdrop(int argc, char** argv) {
  // The arguments as the host's own command line gives them (UTF-8).
  const Plan plan = ParseArguments(platform::CommandLine(argc, argv));
  if (AnswersAtOnce(plan)) return AnswerAtOnce(plan);
  platform::InstallHostBackends();
  SetPort(&ConsolePort());
  return RunFrontEnd(plan);
}

std::optional<int> BeginRun(FrontEndRun& run) {
  const Plan& plan = run.plan;
  if (AnswersAtOnce(plan)) return AnswerAtOnce(plan);
  StartUp(plan.program.c_str());
  Engine.RemovalCommand = plan.command;
  WaitForLocks(plan.wait_minutes);
  AskAbout(plan.file, "");
  ConsoleWriteLn(words::kBanner);
  if (plan.form == Form::kUsage) {
    const int code = ShowUsageFor(plan);
    if (!plan.option_error.empty()) ReportRefusal(plan.bad_option, plan.option_error);
    return code;
  }
  RecordFile& file = run.file;
  file.Init(plan.file, kRecordSize);
  // A dry run reads the file as other stations may while they work.
  if (plan.dry_run) file.openMode = static_cast<uint8_t>(ModeRead + ShareDenyNone);
  if (!file.Open()) return RefuseToOpen(file, plan.file);
  // The name exactly as it was typed, where the lines go out as a stream.
  ConsoleWriteLnAsGiven(words::kFileLine, plan.file);
  if (plan.dry_run && HasJournal(plan.file)) {
    // The real run would finish that removal and do nothing else.
    ConsoleWriteLn(std::string(words::kDryRunJournal) + ShownName(file.JournalName()) +
                   std::string(words::kDryRunJournalEnd));
    return EndRun(run, Removals::kFinishedOnly);
  }
  const InterruptedPass found = plan.dry_run ? InterruptedPass{} : FinishInterruptedPass(file);
  if (found.kind != InterruptedPass::kNone) ConsoleWriteLn(InterruptedPassLine(found));
  if (found.log_unfinished)
    ConsoleWriteLn(std::string(words::kLogUnfinished) + ShownName(file.LogName()) +
                   std::string(words::kLogUnfinishedWhy) + CauseInLine(found.log_code));
  if (found.kind == InterruptedPass::kCompleted) {
    // A run that finishes a removal does nothing else: the numbers it was
    // asked may name other records now.
    const std::string after = AfterFinishingLine(found, plan, file.RecordCount());
    if (!after.empty()) ConsoleWriteLn(after);
    return EndRun(run, Removals::kFinishedOnly);
  }
  if (found.kind != InterruptedPass::kNone && found.kind != InterruptedPass::kAsBefore)
    return EndRun(run, Removals::kDamaged);
  if (plan.form == Form::kBadRange) return ShowUsage();
  if (plan.form == Form::kRange)
    ConsoleWriteLn(std::string(words::kRangeLine) + Number(plan.from) +
                   std::string(words::kRangeLineTo) + Number(plan.to));
  return std::nullopt;
}

namespace {

// Why a journal cannot be read, in the user's words.
std::string UnreadableWords(const InterruptedPass& found) {
  switch (found.why) {
    case InterruptedPass::kNotAFile:
      return std::string(words::kJournalNotAFile);
    case InterruptedPass::kCannotOpen:
      return std::string(words::kJournalNotOpened) + CauseWords(found.code);
    case InterruptedPass::kCannotRead:
      return CauseWords(found.code);
    case InterruptedPass::kTooLarge:
      return std::string(words::kJournalTooLarge);
    case InterruptedPass::kEmpty:
      return std::string(words::kJournalEmpty);
    case InterruptedPass::kOtherVersion:
      return std::string(words::kJournalOtherVersion);
    case InterruptedPass::kDamaged:
      break;
  }
  return std::string(words::kJournalDamaged);
}

}  // namespace

std::string InterruptedPassLine(const InterruptedPass& found) {
  const std::string removed = RecordNumbers(found.removed);
  const std::string journal = ShownName(found.journal);
  std::string twice;
  if (!found.twice.empty()) twice = std::string(words::kFinishTwice) + RecordNumbers(found.twice);
  std::string line;
  switch (found.kind) {
    case InterruptedPass::kCompleted:
      return std::string(found.undo ? words::kFinishedUndo : words::kFinished) + removed;
    case InterruptedPass::kAsBefore:
      line = found.undo ? words::kAsBeforeUndo : words::kAsBefore;
      if (!removed.empty()) line.append(words::kAsBeforeNumbers).append(removed);
      return line.append(words::kAsBeforeJournal).append(journal).append(words::kAsBeforeEnd);
    case InterruptedPass::kBusy:
      return std::string(words::kFinishBusy);
    case InterruptedPass::kStopped:
      line.append(words::kFinishStopped).append(removed).append(words::kFinishStoppedWhy);
      if (found.code != 0) line.append(CauseInLine(found.code));
      return line.append(twice).append(words::kFinishStoppedEnd);
    case InterruptedPass::kUnreadable:
      return line.append(words::kUnreadable)
          .append(journal)
          .append(words::kUnreadableWhy)
          .append(UnreadableWords(found))
          .append(words::kUnreadableEnd);
    default:
      return line.append(words::kRefused)
          .append(journal)
          .append(words::kRefusedWhy)
          .append(twice)
          .append(words::kRefusedEnd);
  }
}

std::string AfterFinishingLine(const InterruptedPass& found, const Plan& plan,
                               int32_t records) {
  if (found.undo && plan.form == Form::kUndo) return std::string(words::kSameUndo);
  // A tail past the end of the file, or no removal at all: finishing was
  // all that was asked.
  if (plan.form == Form::kTail && plan.error_line.empty() && plan.tail > records) return {};
  if (RequestOf(plan) == found.request && found.request.form != RemovalRequest::kOther)
    return std::string(words::kSameRemoval);
  return std::string(words::kOtherRemoval);
}

int EndRun(FrontEndRun& run, Removals removals) {
  RecordFile& file = run.file;
  // A close that fails after a change (a share's client tells of a write
  // it could not make there) leaves in doubt what the file holds.
  if (!file.Finish() && !file.isOpen && file.changed &&
      removals != Removals::kDamaged) {
    ConsoleWriteLn(CloseFailedLine(file.lastError));
    removals = Removals::kDamaged;
  }
  ConsoleWriteLn(words::kLastLine);
  switch (removals) {
    case Removals::kDamaged:
      return platform::kExitDamaged;
    case Removals::kFinishedOnly:
      return platform::kExitFinishedOnly;
    case Removals::kUndoRefused:
      return platform::kExitUndoRefused;
    case Removals::kDone:
      break;
  }
  return run.plan.strict && run.not_removed > 0 ? platform::kExitNotAllRemoved
                                                : platform::kExitDone;
}

void GreetForLooking(const Plan& plan) {
  StartUp(plan.program.c_str());
  ConsoleWriteLn(words::kBanner);
}

int UsageForUnopened(const FrontEndRun& run) { return RefuseToOpen(run.file, run.plan.file); }

int RunFrontEnd(const Plan& plan) {
  FrontEndRun run(plan);
  if (LooksOnly(plan)) return RunLooking(run);
  if (const std::optional<int> ended = BeginRun(run)) return *ended;
  if (plan.dry_run && plan.form != Form::kUndo) {
    int64_t left = 0;
    const Removals removals = DryRunAndSay(run, &left);
    const int code = EndRun(run, removals);
    ConsoleWriteLn(DryRunCountLine(left));
    return code;
  }
  const Removals removals = plan.form == Form::kUndo   ? UndoAndSay(run)
                            : plan.form == Form::kTail ? CutTail(run)
                                                       : RemoveAsPlanned(run);
  return EndRun(run, removals);
}
