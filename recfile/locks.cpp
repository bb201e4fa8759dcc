// Byte-range locks on a record or on the whole file, and the policy of
// waiting for a lock that another station holds.
#include <memory>

#include "platform/platform.h"
#include "recfile/port.h"
#include "recfile/recfile.h"
#include "recfile/words.h"

namespace {

// Every byte a data file can have: bytes 0 to 2147483646.
constexpr int64_t kWholeFileLength = 2147483647;

}  // namespace

void LocalMode() {
  NetworkMode = false;
  ShareExclusive = 0;
  ShareDenyWrite = 0;
  ShareDenyRead = 0;
  ShareDenyNone = 0;
}

// Offsets and lengths go to the system as 32-bit values.
bool RecordFile::LockRange(int32_t position, int32_t count, bool lock) {
  if (!isOpen) return false;
  const int64_t offset = int64_t{position} * recordSize;
  const int64_t length =
      count < 0 ? kWholeFileLength : int64_t{count} * recordSize;
  return platform::CurrentVfs().Lock(file, static_cast<uint32_t>(offset),
                                static_cast<uint32_t>(length),
                                lock) == platform::kOk;
}

bool RecordFile::LockAll() { return LockRange(0, -1, true); }

bool RecordFile::UnlockAll() { return LockRange(0, -1, false); }

bool RecordFile::RecordLock(int32_t position, bool lock) {
  const bool ok = LockRange(position, 1, lock);
  if (ok) locked = lock ? HeldLock{HeldLock::kRecord, position} : HeldLock{};
  return ok;
}

bool RecordFile::LockRecord(int32_t position) {
  return RecordLock(position, true);
}

bool RecordFile::UnlockRecord(int32_t position) {
  return RecordLock(position, false);
}

// A whole-file lock that a failed release left behind is held still: there
// is nothing to take (a second request for the range would be refused on
// Windows). A refused request leaves what was held as it was.
bool RecordFile::LockAllWaiting(WaitStyle style) {
  if (locked.kind == HeldLock::kWholeFile) return true;
  const bool ok = !NetworkMode || RetryWithWait(NetLockAll, style, 0);
  if (ok) locked = HeldLock{HeldLock::kWholeFile};
  return ok;
}

// The release names the range that is held: the whole file, or the one
// record whose lock is still held.
bool RecordFile::UnlockAllIfLocked() {
  bool ok = true;
  if (NetworkMode && locked.kind == HeldLock::kWholeFile)
    ok = RetryWithWait(NetUnlockAll, WaitAsk, 0);
  else if (NetworkMode && locked.kind == HeldLock::kRecord)
    ok = UnlockRecord(locked.record);
  if (ok) locked = HeldLock{};
  return ok;
}

bool RecordFile::RetryWithWait(NetOp kind, WaitStyle style, int32_t position) {
  EnginePort& port = CurrentPort();
  int tries = 1;  // tries of the current series
  std::unique_ptr<Progress> queue;
  bool ok = false;
  for (;;) {
    switch (kind) {
      case NetOpen:
        ok = Open();
        break;
      case NetLockRecord:
        ok = LockRecord(position);
        break;
      case NetLockAll:
        ok = !NetworkMode || LockAll();
        break;
      case NetUnlockAll:
        ok = UnlockAll();
        break;
    }
    // Open waits on its own; it is tried once here.
    if (ok || kind == NetOpen) break;
    if (kind == NetLockAll) waitedForLock_ = true;
    ++tries;
    if (style == WaitAsk) {
      if (tries <= NetRetryCount)
        platform::Sleep(NetRetryPause);
      else if (port.AskToWait(ShortStr(words::kBlockedQuestion)))
        tries = 1;
    } else if (style == WaitQueue) {
      if (tries <= NetRetryCount) {
        if (queue) queue->Step(1);
        platform::Sleep(NetRetryPause);
      } else {
        tries = 1;
        if (queue)
          queue->ResetBar();
        else if (port.Watched())
          queue = port.OpenProgress(ShortStr(), ShortStr(words::kQueueMessage),
                                    NetRetryCount - 1);
      }
    }
    if (tries > NetRetryCount) break;
  }
  queue.reset();
  // Keys and clicks made while waiting answer nothing that follows.
  port.DrainKeyboard();
  return ok;
}
