// The journal's writing: made before the first move, told of each window
// before its blocks, removed after the final flush.
#include "recfile/journal.h"

#include <cstring>

#include "platform/platform.h"
#include "recfile/checks.h"
#include "recfile/pass.h"
#include "recfile/read_ahead.h"

using platform::CurrentVfs;

std::string JournalNameOf(std::string_view data_name) {
  return std::string(data_name) + ".rdj";
}

namespace {

// Writes all of a buffer at an offset (read_ahead.h).
int WriteAll(platform::File* f, int64_t offset, const std::vector<uint8_t>& bytes) {
  return ::WriteAll(f, offset, bytes.data(), bytes.size());
}

}  // namespace

PassJournal::~PassJournal() { Close(); }

void PassJournal::Close() {
  if (file_ != nullptr) CurrentVfs().Close(file_);
  file_ = nullptr;
}

void PassJournal::Fail(int code) {
  int none = 0;
  failure_.compare_exchange_strong(none, code == platform::kOk ? platform::kErrGeneralFailure
                                                              : code);
}

void PassJournal::Plan(std::string name, JournalHeader header) {
  Close();
  name_ = std::move(name);
  header_ = std::move(header);
  taken_up_ = false;
  kept_ = false;
  run_ = 1;
  end_ = 0;
  failure_ = 0;
  durable_ = 0;
  flushing_ = false;
}

void PassJournal::TakeUp(platform::File* handle, std::string name, uint32_t run, int64_t end) {
  Close();
  file_ = handle;
  name_ = std::move(name);
  taken_up_ = true;
  kept_ = true;
  run_ = run;
  end_ = end;
  failure_ = 0;
  durable_ = 0;
}

void PassJournal::Begin(platform::File* data, int64_t written) {
  if (taken_up_) {
    // What the finishing run found at its new places may still wait in a
    // cache: it reaches the disk before anything more moves (in the
    // journal's lane, ahead of the first window).
    CurrentVfs().Beside(kJournalLane, [this, data, written] {
      if (int code = CurrentVfs().Sync(data))
        Fail(code);
      else
        durable_ = written;
    });
    return;
  }
  // The journal made beside the first window's reads; its header goes in
  // one write with the first window's entries, and is flushed with them,
  // before any block is written.
  (void)data;
  end_ = 0;
  CurrentVfs().Beside(kJournalLane, [this] {
    const int code = CurrentVfs().CreateNew(name_, &file_);
    if (code != platform::kOk) {
      file_ = nullptr;
      Fail(code);
      return;
    }
    kept_ = true;
  });
}

// A flush of the data file waits for what was written before it to reach
// the disk, and on a share a write to the file may wait for it: it goes in
// a lane of its own, one at a time, so that neither the moves nor the
// journal's windows wait for it.
void PassJournal::FlushDataBeside(platform::File* data, int64_t written) {
  if (flushing_.exchange(true)) return;
  CurrentVfs().Beside(kFlushLane, [this, data, written] {
    if (!Failed()) {
      if (int code = CurrentVfs().Sync(data))
        Fail(code);
      else
        durable_ = written;
    }
    flushing_ = false;
  });
}

void PassJournal::WriteWindowBeside(std::vector<uint8_t> bytes, std::function<void(bool)> done) {
  // A new journal's header goes ahead of its first window.
  size_t window_at = 0;
  if (!taken_up_ && end_ == 0) {
    std::vector<uint8_t> header = EncodeHeader(header_);
    window_at = header.size();
    header.insert(header.end(), bytes.begin(), bytes.end());
    bytes.swap(header);
  }
  const int64_t at = end_;
  end_ += static_cast<int64_t>(bytes.size());
  CurrentVfs().Beside(kJournalLane, [this, at, window_at, bytes = std::move(bytes),
                                     done = std::move(done)]() mutable {
    if (!Failed() && file_ != nullptr) {
      WindowRecord w;
      LoadWindowRecord(bytes.data() + window_at, bytes.size() - window_at, &w);
      w.run = run_;
      w.durable = durable_;
      StoreWindowRecord(bytes.data() + window_at, w);
      int code = WriteAll(file_, at, bytes);
      if (code == platform::kOk) code = CurrentVfs().Sync(file_);
      if (code != platform::kOk) Fail(code);
    }
    done(!Failed() && file_ != nullptr);
  });
}

void PassJournal::Stopped(bool changed) {
  Close();
  if (kept_ && !changed && !taken_up_) {
    CurrentVfs().Remove(name_);
    kept_ = false;
  }
}

void PassJournal::Remove() {
  Close();
  if (kept_) CurrentVfs().Remove(name_);
  kept_ = false;
}

bool HasJournal(std::string_view data_name) {
  std::string real(data_name);
  platform::File* f = nullptr;
  if (CurrentVfs().Open(data_name, platform::kAccessRead, platform::kShareValueDenyNone, &f) ==
      platform::kOk) {
    std::string name;
    if (CurrentVfs().RealName(f, &name) == platform::kOk) real = name;
    CurrentVfs().Close(f);
  }
  return JournalIsThere(JournalNameOf(real));
}

bool JournalIsThere(std::string_view journal_name) {
  platform::EntryKind kind = platform::EntryKind::kNone;
  return CurrentVfs().Stat(journal_name, &kind) == platform::kOk &&
         kind != platform::EntryKind::kNone;
}
