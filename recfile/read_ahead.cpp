/*
 * Cuts a stretch of a file into spans and passes them in order to a caller's function, reading
 * through a ring of buffers, one for each lane in use. Span i uses slot i modulo the lanes, and a
 * slot is refilled only after its span was taken, which bounds both the memory and how far reads
 * run ahead. Jobs report completion under a mutex and a condition variable.
 */
#include "recfile/read_ahead.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/platform.h"
#include "recfile/page_buffer.h"

namespace {

// A piece on its way: its room, and once read, its code.
struct Slot {
  std::unique_ptr<PageBuffer> room;
  int64_t offset = 0;
  int32_t size = 0;
  bool done = false;
  int code = platform::kOk;
};

}  // namespace

int ReadAll(platform::File* f, int64_t offset, void* bytes, int32_t size) {
  int32_t got = 0;
  const int code = platform::CurrentVfs().Read(f, offset, bytes, size, &got);
  if (code != platform::kOk) return code;
  return got == size ? platform::kOk : platform::kErrReadFault;
}

int WriteAll(platform::File* f, int64_t offset, const void* bytes, size_t size) {
  int32_t done = 0;
  const int code =
      platform::CurrentVfs().Write(f, offset, bytes, static_cast<int32_t>(size), &done);
  if (code != platform::kOk) return code;
  return done == static_cast<int32_t>(size) ? platform::kOk : platform::kErrDiskFull;
}

// The piece must be above 0, or the loop never advances. With at 100, bytes 10 and piece 4 the
// spans are 4 bytes at 100, 4 at 104 and 2 at 108, and take sees offsets 0, 4 and 8. With bytes 0
// take is not called and the result is kOk.
int ReadInOrder(platform::File* f, int64_t at, int64_t bytes, int32_t piece,
                const std::function<int(const uint8_t*, int32_t, int64_t)>& take) {
  std::vector<ReadSpan> spans;
  for (int64_t offset = 0; offset < bytes; offset += piece)
    spans.push_back({at + offset, static_cast<int32_t>(std::min<int64_t>(piece, bytes - offset))});
  return ReadSpansInOrder(f, spans, [&](const uint8_t* data, int32_t size, size_t i) {
    return take(data, size, spans[i].at - at);
  });
}

int ReadSpansInOrder(platform::File* f, const std::vector<ReadSpan>& spans,
                     const std::function<int(const uint8_t*, int32_t, size_t)>& take) {
  if (spans.empty()) return platform::kOk;
  platform::Vfs& vfs = platform::CurrentVfs();
  const auto pieces = static_cast<int64_t>(spans.size());
  // No more lanes than spans, so the first round of starts cannot index past the last span.
  const auto lanes = static_cast<int>(std::min<int64_t>(platform::kBesideLanes, pieces));
  int32_t room = 0;
  for (const ReadSpan& span : spans) room = std::max(room, span.size);
  std::vector<Slot> slots(static_cast<size_t>(lanes));
  for (Slot& s : slots) {
    s.room = std::make_unique<PageBuffer>(static_cast<size_t>(std::max(room, 1)));
    // No job has been started yet, so returning here leaves nothing to wait for.
    if (!*s.room) return platform::kErrNotEnoughMemory;
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool stop = false;
  const auto start = [&](int64_t i) {
    Slot& s = slots[static_cast<size_t>(i % lanes)];
    s.offset = spans[static_cast<size_t>(i)].at;
    s.size = spans[static_cast<size_t>(i)].size;
    s.done = false;
    // The index is copied because the job may run after start has returned; the rest is referenced
    // in the enclosing frame.
    vfs.Beside(static_cast<int>(i % lanes), [&, i] {
      Slot& mine = slots[static_cast<size_t>(i % lanes)];
      int code = platform::kOk;
      bool skip;
      {
        const std::lock_guard<std::mutex> hold(mutex);
        skip = stop;
      }
      if (!skip) {
        int32_t got = 0;
        code = vfs.Read(f, mine.offset, mine.room->data(), mine.size, &got);
        if (code == platform::kOk && got != mine.size) code = platform::kErrReadFault;
      }
      const std::lock_guard<std::mutex> hold(mutex);
      mine.code = code;
      mine.done = true;
      changed.notify_all();
    });
  };
  for (int64_t i = 0; i < lanes; ++i) start(i);
  int result = platform::kOk;
  for (int64_t i = 0; i < pieces; ++i) {
    Slot& s = slots[static_cast<size_t>(i % lanes)];
    {
      std::unique_lock<std::mutex> hold(mutex);
      changed.wait(hold, [&] { return s.done; });
    }
    // Runs without the mutex, so other lanes can report while the caller works.
    result = s.code != platform::kOk ? s.code : take(s.room->data(), s.size, static_cast<size_t>(i));
    if (result != platform::kOk) break;
    // The room is free only now: with 3 lanes, taking span 1 lets span 4 overwrite slot 1.
    if (i + lanes < pieces) start(i + lanes);
  }
  {
    // Jobs that have not begun see this and skip their read; one already reading runs to its end.
    const std::lock_guard<std::mutex> hold(mutex);
    stop = true;
  }
  // No job may outlive the rooms it reads into.
  vfs.AwaitBeside();
  return result;
}
