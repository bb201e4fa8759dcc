// Removing one record: every later record moves down one place under a
// whole-file lock, then the file is cut after the new last record.
#include <memory>
#include <new>

#include "dialogs/waitwin.h"
#include "platform/platform.h"
#include "recfile/recfile.h"
#include "recfile/reports.h"

namespace {

// A wait window is shown when more moves than this are to be made.
constexpr int32_t kQuietMoves = 4;

}  // namespace

// Front to back through one buffer, so that at every moment each surviving
// record is in the file at least once. A failed read stops before its
// record could be overwritten with zeros; a failed write stops at once.
bool RecordFile::MoveRecordsDown(int32_t position, int32_t count,
                                 uint8_t* buffer) {
  const int32_t moves = count - 1 - position;
  std::unique_ptr<WaitWindow> bar;
  // The bar gets one step fewer than there are moves, and each step comes
  // before its move: it is full during the last two moves.
  if (moves > kQuietMoves)
    bar = NewWaitWindow(ShortStr(), ShortStr("Usuwanie..."), moves - 1);
  for (int32_t i = position; i < count - 1; ++i) {
    if (bar) bar->Step(1);
    if (!ReadRecordAt(i + 1, buffer) || !WriteRecordAt(i, buffer))
      return false;
  }
  return true;
}

bool RecordFile::RemoveRecord(int32_t position) {
  if (position < 0) {
    RefusalReport(position);
    return false;
  }
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow)
                                        uint8_t[static_cast<size_t>(recordSize)]);
  if (!buffer) return false;
  if (locked) UnlockRecord(position);
  bool result = false;
  if (LockAllWaiting(WaitAsk)) {
    const int32_t count = RecordCount();
    if (position < count) {
      // From the first move to the cut the removal is not to be interrupted:
      // Ctrl+C then takes effect after it, with the file whole.
      const platform::InterruptHold hold;
      result = (position == count - 1 ||
                MoveRecordsDown(position, count, buffer.get())) &&
               SeekRecord(count - 1) && TruncateHere();
    }
    UnlockAllIfLocked();
  }
  buffer.reset();
  Flush();
  return result;
}
