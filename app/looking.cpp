#include "app/looking.h"

#include <algorithm>
#include <array>
#include <memory>

#include "app/app.h"
#include "app/undoing.h"
#include "app/words.h"
#include "platform/cp852.h"
#include "platform/platform.h"
#include "recfile/journal.h"
#include "recfile/recfile.h"
#include "recfile/scan/file_scan.h"
#include "screen/console_text.h"
#include "screen/screen.h"

namespace {

constexpr int kRecordSize = scan::kRecordBytes;
constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string Number(int64_t n) { return std::to_string(n); }

// "Nr 5 ($5)": a record number as the user may type it, both ways.
std::string Numbered(int64_t n) {
  return Number(n) + " (" + HexNumber(static_cast<int32_t>(n)) + ")";
}

// The file's name as it goes into a command for the shell: in double
// quotes when it holds a character that would split or change it.
std::string Quoted(std::string_view name) {
  if (name.find_first_of(" \t\"'$&;|<>()*?[]{}!#~`\\%^") == std::string_view::npos)
    return std::string(name);
  std::string quoted(1, '"');
  quoted.append(name);
  quoted += '"';
  return quoted;
}

// The journal of an interrupted removal lies beside the file: records may
// stand twice; what is shown or found is of the file as it is.
void WarnOfJournal(const RecordFile& file) {
  if (!JournalIsThere(file.JournalName())) return;
  ConsoleWriteLn(words::kJournalBeside);
}

// Reads `bytes` at `offset` whole; false on a failed request or a file
// that ends before.
bool ReadAt(platform::File* file, int64_t offset, uint8_t* into, int32_t bytes) {
  platform::Vfs& vfs = platform::CurrentVfs();
  for (int32_t got = 0; got < bytes;) {
    int32_t done = 0;
    if (vfs.Read(file, offset + got, into + got, bytes - got, &done) != platform::kOk ||
        done <= 0)
      return false;
    got += done;
  }
  return true;
}

// ---- --scan -----------------------------------------------------------------

// The chunks looked at side by side: one in each lane beside the caller,
// one in the caller.
constexpr int kWorkers = platform::kBesideLanes + 1;

struct Worker {
  std::unique_ptr<uint8_t[]> buffer;
  int32_t records = 0;     // in the buffer
  int64_t first = 0;       // number of its first record
  scan::Part part;
};

// Reads a chunk and looks at it. A chunk that cannot be read whole is read
// record by record: a record that cannot be read is noted, the others are
// looked at.
void ReadAndLook(platform::File* file, const scan::FileScan& scan, Worker* w) {
  const int64_t offset = (w->first - 1) * kRecordSize;
  if (ReadAt(file, offset, w->buffer.get(), w->records * kRecordSize)) {
    scan.LookAt(w->buffer.get(), w->records, w->first, &w->part);
    return;
  }
  for (int32_t r = 0; r < w->records; ++r) {
    uint8_t* record = w->buffer.get() + static_cast<int64_t>(r) * kRecordSize;
    if (ReadAt(file, offset + static_cast<int64_t>(r) * kRecordSize, record, kRecordSize))
      scan.LookAt(record, 1, w->first + r, &w->part);
    else
      w->part.unreadable.push_back(w->first + r);
  }
}

// Runs job(w) for every worker that has records, side by side, and waits.
template <typename Job>
void SideBySide(std::array<Worker, kWorkers>& workers, Job job) {
  platform::Vfs& vfs = platform::CurrentVfs();
  for (int i = 1; i < kWorkers; ++i) {
    Worker* w = &workers[i];
    if (w->records > 0) vfs.Beside(i - 1, [job, w] { job(w); });
  }
  if (workers[0].records > 0) job(&workers[0]);
  vfs.AwaitBeside();
}

// One pass over the file's `count` records.
std::vector<scan::Finding> ScanRecords(platform::File* file, int32_t count, bool* overflowed) {
  scan::FileScan scan;
  std::array<Worker, kWorkers> workers;
  for (Worker& w : workers)
    w.buffer.reset(new uint8_t[static_cast<size_t>(scan::FileScan::kChunkRecords) * kRecordSize]);
  for (int64_t next = 1; next <= count;) {
    for (Worker& w : workers) {
      w.first = next;
      w.records = static_cast<int32_t>(
          std::min<int64_t>(scan::FileScan::kChunkRecords, int64_t{count} - next + 1));
      next += w.records;
    }
    SideBySide(workers, [file, &scan](Worker* w) { ReadAndLook(file, scan, w); });
    for (Worker& w : workers) scan.Take(&w.part);
    const bool learning = scan.Learning();
    scan.EndRound();
    if (learning) {
      // The first round's chunks are still here: looked at again against
      // the columns they gave (a record that could not be read is not).
      SideBySide(workers, [&scan](Worker* w) {
        std::vector<int64_t> unreadable;
        unreadable.swap(w->part.unreadable);
        for (int32_t r = 0; r < w->records; ++r) {
          const int64_t number = w->first + r;
          if (std::find(unreadable.begin(), unreadable.end(), number) != unreadable.end())
            continue;
          scan.LookAgain(w->buffer.get() + static_cast<int64_t>(r) * kRecordSize, 1, number,
                         &w->part);
        }
      });
      for (Worker& w : workers) scan.Take(&w.part);
    }
  }
  *overflowed = scan.Overflowed();
  return scan.Finish();
}

std::string FindingLine(const scan::Finding& f) {
  return std::string(words::kFinding) + Numbered(f.number) + std::string(words::kFindingReason) +
         ReasonWords(f) + std::string(words::kFindingScore) + Number(f.odd);
}

std::string NumbersText(const std::vector<int64_t>& numbers) {
  std::string text;
  for (int64_t n : numbers) {
    text += ' ';
    text += Number(n);
  }
  return text;
}

int Scan(const Plan& plan, RecordFile& file) {
  ConsoleWriteLnAsGiven(words::kScanLine, plan.file);
  WarnOfJournal(file);
  const int32_t count = file.RecordCount();
  const int64_t partial = file.CountedLength() - int64_t{count} * kRecordSize;
  bool overflowed = false;
  const std::vector<scan::Finding> found =
      count > 0 ? ScanRecords(file.file, count, &overflowed) : std::vector<scan::Finding>();
  std::vector<int64_t> numbers;
  for (const scan::Finding& f : found) {
    ConsoleWriteLn(FindingLine(f));
    numbers.push_back(f.number);
  }
  const std::string name = Quoted(plan.file);
  if (partial > 0) {
    ConsoleWriteLnAsGiven(std::string(words::kPartial) + Number(count) +
                              std::string(words::kPartialBytes) + Number(partial) +
                              std::string(words::kPartialRemove),
                          name, " -T " + Number(int64_t{count} + 1));
  }
  ConsoleWriteLn(std::string(words::kScanned) + Number(count) + std::string(words::kScannedFound) +
                 Number(static_cast<int64_t>(found.size())) +
                 std::string(overflowed ? words::kScannedOverflow : "") +
                 std::string(words::kScannedEnd));
  if (!found.empty()) {
    ConsoleWriteLnAsGiven(words::kLookFirst, name, " --show" + NumbersText(numbers));
    ConsoleWriteLnAsGiven(words::kRemoveThem, name, RemovalArguments(numbers));
    ConsoleWriteLnAsGiven(words::kUndoThem, name, " --undo");
  }
  return found.empty() && partial == 0 ? platform::kExitDone : platform::kExitDamagedFound;
}

// ---- --show -----------------------------------------------------------------

// A byte as the text column shows it: '.' for control bytes and for the
// blanks that show nothing (the no-break space and the soft hyphen).
char Shown(uint8_t b) {
  if (b < 0x20 || b == 0x7F || b == 0xF0 || b == 0xFF) return '.';
  return static_cast<char>(b);
}

void Dump(const uint8_t* bytes, int count, int width) {
  for (int offset = 0; offset < count; offset += width)
    ConsoleWriteLn(DumpLine(offset, bytes + offset, std::min(width, count - offset), width));
}

std::string RecordsLeft(int32_t count, int64_t partial) {
  std::string text = std::string(words::kRecordsInFile) + Number(count);
  if (partial > 0)
    text.append(words::kRecordsInFilePartial).append(Number(partial)).append(words::kRecordsInFileEnd);
  return text;
}

void ShowOne(RecordFile& file, int32_t nr, int32_t count, int64_t partial, int width) {
  const std::string head = std::string(words::kShownRecord) + Numbered(nr);
  const bool whole = nr >= 1 && nr <= count;
  const bool part = partial > 0 && int64_t{nr} == int64_t{count} + 1;
  if (!whole && !part) {
    ConsoleWriteLn(head + std::string(words::kShownNotThere) + RecordsLeft(count, partial) + ".");
    return;
  }
  const int64_t offset = (int64_t{nr} - 1) * kRecordSize;
  const int bytes = whole ? kRecordSize : static_cast<int>(partial);
  std::array<uint8_t, kRecordSize> record{};
  if (!ReadAt(file.file, offset, record.data(), bytes)) {
    ConsoleWriteLn(head + std::string(words::kShownUnreadable));
    return;
  }
  const std::string where =
      std::string(words::kShownBytes) + Number(offset) + "-" + Number(offset + bytes - 1);
  if (whole)
    ConsoleWriteLn(head + ", " + where + ":");
  else
    ConsoleWriteLn(head + std::string(words::kShownPartial) + Number(bytes) +
                   std::string(words::kShownPartialOf) + Number(kRecordSize) +
                   std::string(words::kShownPartialEnd) + where + ":");
  Dump(record.data(), bytes, width);
}

int Show(const Plan& plan, RecordFile& file) {
  ConsoleWriteLnAsGiven(words::kShowLine, plan.file);
  WarnOfJournal(file);
  const int32_t count = file.RecordCount();
  const int64_t partial = file.CountedLength() - int64_t{count} * kRecordSize;
  // 32 bytes a line where the screen is wide enough for them.
  const int width = ScreenCols >= 140 ? 32 : 16;
  for (int32_t nr : plan.numbers) ShowOne(file, nr, count, partial, width);
  if (!plan.error_line.empty()) ConsoleWriteLn(plan.error_line);
  return platform::kExitDone;
}

}  // namespace

std::string HexNumber(int32_t n) {
  uint32_t v = static_cast<uint32_t>(n);
  std::string digits;
  do {
    digits.insert(digits.begin(), kHexDigits[v & 15]);
    v >>= 4;
  } while (v != 0);
  return "$" + digits;
}

std::string ReasonWords(const scan::Finding& f) {
  switch (f.reason) {
    case scan::Reason::kRepeated:
      return std::string(words::kRepeatedByte) + kHexDigits[f.byte >> 4] +
             kHexDigits[f.byte & 15];
    case scan::Reason::kTextForBinary:
      return std::string(words::kTextForBinary);
    case scan::Reason::kBinaryForText:
      return std::string(words::kBinaryForText);
    case scan::Reason::kUnreadable:
      return std::string(words::kUnreadableRecord);
    default:
      return std::string(words::kUnlikeBytes);
  }
}

std::string DumpLine(int offset, const uint8_t* bytes, int count, int width) {
  const char* const kDigits = kHexDigits;
  std::string line;
  line += kDigits[(offset >> 8) & 15];
  line += kDigits[(offset >> 4) & 15];
  line += kDigits[offset & 15];
  for (int i = 0; i < width; ++i) {
    line += i % 8 == 0 ? "  " : " ";
    if (i < count) {
      line += kDigits[bytes[i] >> 4];
      line += kDigits[bytes[i] & 15];
    } else {
      line += "  ";
    }
  }
  line += "  ";
  for (int i = 0; i < count; ++i) line += Shown(bytes[i]);
  return line;
}

std::string RemovalArguments(const std::vector<int64_t>& numbers) {
  const bool one_run =
      numbers.size() > 1 && numbers.back() - numbers.front() + 1 ==
                                static_cast<int64_t>(numbers.size());
  if (one_run) return " -Z " + Number(numbers.front()) + " " + Number(numbers.back());
  return NumbersText(numbers);
}

bool LooksOnly(const Plan& plan) {
  return plan.form == Form::kScan || plan.form == Form::kShow || plan.form == Form::kLog;
}

int RunLooking(FrontEndRun& run) {
  const Plan& plan = run.plan;
  GreetForLooking(plan);
  RecordFile& file = run.file;
  file.Init(plan.file, kRecordSize, static_cast<uint8_t>(ModeRead + ShareDenyNone));
  if (!file.Open()) return UsageForUnopened(run);
  const int code = plan.form == Form::kScan   ? Scan(plan, file)
                   : plan.form == Form::kShow ? Show(plan, file)
                                              : ListLog(file);
  file.Finish();
  return code;
}

const std::vector<std::string_view>& MoreHelpLines() {
  static const std::vector<std::string_view> lines(std::begin(words::kMoreHelp),
                                                   std::end(words::kMoreHelp));
  return lines;
}
