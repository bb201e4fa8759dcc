// The record file: opening under a share mode, counting, positioning,
// reading, writing and cutting whole records.
#include "recfile/recfile.h"

#include <cstring>
#include <limits>

#include "platform/platform.h"
#include "recfile/journal.h"
#include "recfile/removal_log.h"
#include "recfile/reports.h"
#include "recfile/words.h"

using platform::CurrentVfs;

namespace {

// A cut or a flush that another process keeps from succeeding for a
// moment (a mapping of the file by an antivirus or an indexing service, a
// lock held over part of it) is tried again, NetRetryCount tries
// NetRetryPause ms apart, as a lock is: the whole-file lock is held all the
// while, so the file stays as the moves left it. Any other failure ends the
// tries at once.
template <typename Call>
int TriedWhileHeld(Call call) {
  int code = call();
  for (int tries = 1; platform::IsPassingFailure(code) && tries < NetRetryCount;
       ++tries) {
    platform::Sleep(NetRetryPause);
    code = call();
  }
  return code;
}

}  // namespace

void RecordFile::ClearError() { lastError = platform::kOk; }

bool RecordFile::CheckError(int code) {
  lastError = static_cast<int16_t>(code);
  return code == platform::kOk;
}

int RecordFile::OpenCode() const {
  return isOpen ? platform::kOk : platform::kErrFileNotOpen;
}

void RecordFile::Init(std::string_view name, uint16_t size) {
  Init(name, size, static_cast<uint8_t>(ModeReadWrite + ShareDenyNone));
}

void RecordFile::Init(std::string_view name, uint16_t size, uint8_t mode) {
  fileName.Assign(platform::HostToCp852(name), kMaxFileName);
  hostName_.assign(name);
  isOpen = false;
  locked = HeldLock{};
  openMode = mode;
  recordSize = size == 0 ? 1 : size;
  position_ = 0;
  changed = false;
}

bool RecordFile::Open() {
  ClearError();
  if (isOpen) Close();  // a second Open starts on a fresh handle
  const int access = openMode & 0x03;
  const int share = openMode >> 4;
  int code;
  // Only a sharing violation is worth waiting for: the file exists, but
  // another station holds it in a mode that excludes ours for the moment.
  for (int tries = 1;; ++tries) {
    code = CurrentVfs().Open(hostName_, access, share, &file);
    if (code != platform::kErrSharingViolation || tries > NetRetryCount) break;
    platform::Sleep(NetRetryPause);
  }
  isOpen = CheckError(code);
  position_ = 0;
  // The journal beside the file the name leads to, whichever path led
  // there; where the host cannot tell, beside the name.
  std::string real;
  if (isOpen && CurrentVfs().RealName(file, &real) != platform::kOk) real = hostName_;
  journalName_ = JournalNameOf(real);
  logName_ = LogNameOf(real);
  return isOpen;
}

// The handle is released whatever closing reports: a host that fails to
// close has still taken the descriptor back, and with it any lock.
bool RecordFile::Close() {
  ClearError();
  int code = OpenCode();
  if (code == platform::kOk) {
    code = CurrentVfs().Close(file);
    file = nullptr;
    isOpen = false;
    locked = HeldLock{};
  }
  return CheckError(code);
}

bool RecordFile::Finish() { return UnlockAllIfLocked() && Close(); }

int32_t RecordFile::RecordCount() {
  ClearError();
  int64_t length = 0;
  int code = OpenCode();
  if (code == platform::kOk) code = CurrentVfs().Length(file, &length);
  if (!CheckError(code)) CriticalReport(*this);
  countedLength_ = length;
  const int64_t count = length / recordSize;
  // A count cut to what fits would name a record in the middle of the
  // file as the last one.
  if (count > std::numeric_limits<int32_t>::max()) {
    lastError = platform::kErrFileTooLarge;
    return -1;
  }
  return static_cast<int32_t>(count);
}

bool RecordFile::SeekRecord(int32_t position) {
  ClearError();
  int code = OpenCode();
  if (code == platform::kOk && position < 0) code = kErrNegativeSeek;
  if (code == platform::kOk) position_ = int64_t{position} * recordSize;
  return CheckError(code);
}

bool RecordFile::CutAt(int64_t end, bool* cut, int64_t length) {
  *cut = false;
  ClearError();
  int code = OpenCode();
  if (code == platform::kOk) {
    if (length < 0) code = CurrentVfs().Length(file, &length);
    if (code == platform::kOk && end < length) {
      code = TriedWhileHeld([&] { return CurrentVfs().Truncate(file, end); });
      *cut = code == platform::kOk;
      changed = changed || *cut;
    }
  }
  return CheckError(code);
}

// A cut that has not reached the disk may be undone by a crash; what was
// not cut needs no flush to stay as it is.
bool RecordFile::TruncateHere() {
  bool cut = false;
  if (CutAt(position_, &cut) && cut) return FlushChanges();
  Flush();
  return lastError == platform::kOk;
}

bool RecordFile::TransferRecords(void* in, const void* out, int32_t count) {
  ClearError();
  int32_t done = 0;
  int code = OpenCode();
  const int64_t bytes = int64_t{count} * recordSize;
  if (code == platform::kOk && (count < 1 || bytes > INT32_MAX))
    code = platform::kErrGeneralFailure;
  if (code == platform::kOk) {
    const auto len = static_cast<int32_t>(bytes);
    code = in != nullptr ? CurrentVfs().Read(file, position_, in, len, &done)
                         : CurrentVfs().Write(file, position_, out, len, &done);
  }
  position_ += done;
  transferred = done / recordSize;
  changed = changed || (in == nullptr && done > 0);
  return CheckError(code) && transferred == count;
}

bool RecordFile::ReadRecord(void* buffer) {
  const bool ok = TransferRecords(buffer, nullptr, 1);
  if (!ok) std::memset(buffer, 0, static_cast<size_t>(recordSize));
  return ok;
}

bool RecordFile::WriteRecord(const void* buffer) {
  return TransferRecords(nullptr, buffer, 1);
}

bool RecordFile::ReadRecords(void* buffer, int32_t count) {
  const bool ok = TransferRecords(buffer, nullptr, count);
  if (!ok && count > 0)
    std::memset(buffer, 0, static_cast<size_t>(count) * recordSize);
  return ok;
}

bool RecordFile::WriteRecords(const void* buffer, int32_t count) {
  return TransferRecords(nullptr, buffer, count);
}

ShortStr RecordFile::CreatePrompt() { return ShortStr(words::kCreatePrompt); }

bool RecordFile::ReadRecordAt(int32_t position, void* buffer) {
  if (!SeekRecord(position)) {
    std::memset(buffer, 0, static_cast<size_t>(recordSize));
    return false;
  }
  return ReadRecord(buffer);
}

bool RecordFile::WriteRecordAt(int32_t position, const void* buffer) {
  return SeekRecord(position) && WriteRecord(buffer);
}

bool RecordFile::ReadRecordsAt(int32_t position, int32_t count, void* buffer) {
  if (!SeekRecord(position)) {
    if (count > 0)
      std::memset(buffer, 0, static_cast<size_t>(count) * recordSize);
    return false;
  }
  return ReadRecords(buffer, count);
}

bool RecordFile::WriteRecordsAt(int32_t position, int32_t count,
                                const void* buffer) {
  return SeekRecord(position) && WriteRecords(buffer, count);
}

int RecordFile::SyncCode() {
  return TriedWhileHeld([&] { return CurrentVfs().Sync(file); });
}

bool RecordFile::Flush() { return isOpen && SyncCode() == platform::kOk; }

bool RecordFile::FlushChanges() {
  ClearError();
  int code = OpenCode();
  if (code == platform::kOk) code = SyncCode();
  return CheckError(code);
}
