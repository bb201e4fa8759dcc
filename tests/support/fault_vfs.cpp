/*
 * Each operation here takes the lock, bumps its call counter, asks whether a planned fault applies
 * and, if none does, hands the call to the inner layer and returns its code. Whether a file can be
 * faulted is decided by name when it is opened or created; from then on the handle's presence in
 * the spared list answers the question. Faults set by byte position are tried before those counted
 * by operation, and a call stopped by an earlier check never reaches the later counters. An
 * injected failure skips the inner call, except in a close, and clears the output values a caller
 * might read.
 */
#include "tests/support/fault_vfs.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform::testing {

int FaultVfs::Trigger(Fault& fault, int64_t offset, int32_t len,
                      int32_t* done) {
  // An unset fault has offset -1 and leaves *done alone for the inner call to fill in.
  if (fault.offset < 0) return kOk;
  *done = 0;
  if (fault.fired) return fault.code;  // only persistent faults stay set
  // The range is half-open: with a fault at byte 100, 8 bytes from 96 (96 to 103) fail, while 8
  // bytes from 92 (92 to 99) pass. A transfer of no bytes covers nothing.
  if (fault.offset < offset || fault.offset >= offset + len) return kOk;
  // Taken first, since resetting a one-time fault below wipes its code.
  int code = fault.code;
  if (fault.persistent)
    fault.fired = true;
  else
    fault = Fault{};
  return code;
}

int FaultVfs::Counted(Op op) {
  // The repeated fault goes first, and an operation it fails is not added to the counted fault's
  // tally. With both set for writes, FailTimes for 2 and FailOperation for 1, the third write is
  // the one the counted fault fails.
  if (repeated_.times > 0 && (repeated_.ops & op) != 0) {
    --repeated_.times;
    return repeated_.code;
  }
  if (counted_.n <= 0 || (counted_.ops & op) == 0) return kOk;
  // Counting goes on past n, so CountedOperations still grows after a one-time fault has fired.
  // With n = 0 nothing is counted.
  ++counted_.seen;
  if (counted_.seen == counted_.n ||
      (counted_.persistent && counted_.seen > counted_.n))
    return counted_.code;
  return kOk;
}

bool FaultVfs::Faulted(File* f) const {
  return std::find(spared_.begin(), spared_.end(), f) == spared_.end();
}

void FaultVfs::ClearFaults() {
  // The name filter, the spared and slow lists, the call counters and the recorded sequence are
  // kept; only the planned failures go.
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  counted_ = CountedFault{};
  repeated_ = RepeatedFault{};
  opens_to_fail_ = 0;
  length_code_ = unlock_code_ = 0;
  size_limit_ = -1;
  read_ = write_ = Fault{};
}

int FaultVfs::Open(std::string_view name, int access, int share, File** out) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  ++calls.open;
  const bool faulted = Faulted(name);
  if (faulted) {
    sequence.push_back(kOpOpen);
    last_access = access;
    last_share = share;
  }
  // Opens refused here return before the counted faults see them, so they do not use up a
  // FailOperation count.
  if (faulted && opens_to_fail_ > 0) {
    --opens_to_fail_;
    *out = nullptr;
    return open_code_;
  }
  if (int code = CountedOn(kOpOpen, name)) {
    *out = nullptr;
    return code;
  }
  const int code = inner_.Open(name, access, share, out);
  if (code == kOk) ++open_files;
  // Remembered only after success, when *out is a real handle. Later calls bring just the handle,
  // not the name.
  if (code == kOk && !faulted) spared_.push_back(*out);
  if (code == kOk && !slow_name_.empty() && name == slow_name_) slow_.push_back(*out);
  return code;
}

int FaultVfs::Create(std::string_view name, File** out) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  ++calls.create;
  if (Faulted(name)) sequence.push_back(kOpCreate);
  if (int code = CountedOn(kOpCreate, name)) {
    *out = nullptr;
    return code;
  }
  const int code = inner_.Create(name, out);
  if (code == kOk) ++open_files;
  if (code == kOk && !Faulted(name)) spared_.push_back(*out);
  if (code == kOk && !slow_name_.empty() && name == slow_name_) slow_.push_back(*out);
  return code;
}

int FaultVfs::Remove(std::string_view name) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  ++calls.remove;
  if (Faulted(name)) sequence.push_back(kOpRemove);
  if (int code = CountedOn(kOpRemove, name)) return code;
  return inner_.Remove(name);
}

int FaultVfs::Close(File* f) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  ++calls.close;
  // Must be asked before the handle leaves the spared list, or a spared file would look faulted
  // from here on.
  const bool faulted = Faulted(f);
  if (faulted) sequence.push_back(kOpClose);
  const int fault = faulted ? Counted(kOpClose) : kOk;
  // A closed handle must not stay in either list: a later file given the same address would be
  // taken for spared or slow.
  spared_.erase(std::remove(spared_.begin(), spared_.end(), f), spared_.end());
  slow_.erase(std::remove(slow_.begin(), slow_.end(), f), slow_.end());
  // The inner close runs even when a failure is planned, so the handle is not leaked; the planned
  // code then wins over the inner one.
  const int code = inner_.Close(f);
  --open_files;
  if (faulted) held_locks = 0;  // closing a file lets its locks go
  return fault != kOk ? fault : code;
}

int FaultVfs::Read(File* f, int64_t offset, void* buf, int32_t len,
                   int32_t* done) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  ++calls.read;
  if (!Faulted(f)) return inner_.Read(f, offset, buf, len, done);
  sequence.push_back(kOpRead);
  // The hook runs before the faults, so it sees reads that are about to fail too, and the buffer
  // before this read fills it. The mutex is recursive, so a hook may call this layer again from
  // the same thread.
  if (on_read) on_read(offset, len, buf);
  if (int code = Trigger(read_, offset, len, done)) return code;
  if (int code = Counted(kOpRead)) {
    *done = 0;
    return code;
  }
  return inner_.Read(f, offset, buf, len, done);
}

int FaultVfs::Write(File* f, int64_t offset, const void* buf, int32_t len,
                    int32_t* done) {
  bool slow = false;
  {
    const std::lock_guard<std::recursive_mutex> hold(mutex_);
    slow = std::find(slow_.begin(), slow_.end(), f) != slow_.end();
  }
  // Outside the lock: the other threads' calls go on meanwhile.
  if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(slow_ms_));
  // Taken anew after the wait, so a slow write is counted and recorded after the calls that
  // overtook it.
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  ++calls.write;
  if (!Faulted(f)) return inner_.Write(f, offset, buf, len, done);
  sequence.push_back(kOpWrite);
  if (on_write) on_write(offset, len, buf);
  if (int code = Trigger(write_, offset, len, done)) return code;
  if (int code = Counted(kOpWrite)) {
    *done = 0;
    return code;
  }
  // With a limit of 100, 20 bytes at 90 are cut to 10, 10 bytes at 90 pass whole, and a write at
  // 100 fails. The cut length is smaller than len, so it fits 32 bits.
  if (size_limit_ >= 0 && offset + len > size_limit_) {
    *done = 0;
    if (offset >= size_limit_) return kErrFileTooLarge;
    len = static_cast<int32_t>(size_limit_ - offset);
  }
  return inner_.Write(f, offset, buf, len, done);
}

int FaultVfs::Length(File* f, int64_t* len) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  ++calls.length;
  if (!Faulted(f)) return inner_.Length(f, len);
  sequence.push_back(kOpLength);
  if (length_code_ != 0) {
    *len = 0;
    return length_code_;
  }
  if (int code = Counted(kOpLength)) {
    *len = 0;
    return code;
  }
  return inner_.Length(f, len);
}

int FaultVfs::Truncate(File* f, int64_t len) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  ++calls.truncate;
  if (Faulted(f)) sequence.push_back(kOpTruncate);
  if (int code = CountedOn(kOpTruncate, f)) return code;
  return inner_.Truncate(f, len);
}

int FaultVfs::Sync(File* f) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  ++calls.sync;
  if (Faulted(f)) sequence.push_back(kOpSync);
  if (int code = CountedOn(kOpSync, f)) return code;
  return inner_.Sync(f);
}

int FaultVfs::Identify(File* f, std::string_view name, AtName* at) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  ++calls.identify;
  if (Faulted(f)) sequence.push_back(kOpIdentify);
  if (int code = CountedOn(kOpIdentify, f)) {
    *at = AtName::kNothing;
    return code;
  }
  return inner_.Identify(f, name, at);
}

int FaultVfs::Lock(File* f, uint32_t offset, uint32_t length, bool lock) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  ++calls.lock;
  if (Faulted(f)) sequence.push_back(kOpLock);
  // Recorded before any refusal, so the list holds requests, not locks granted.
  locks.push_back({offset, length, lock});
  int code = lock ? kOk : unlock_code_;
  if (code == kOk) code = CountedOn(kOpLock, f);
  if (code != kOk) return code;
  code = inner_.Lock(f, offset, length, lock);
  // Kept from going below zero, as an unlock may be granted after a close has already reset the
  // count.
  if (code == kOk) held_locks = lock ? held_locks + 1 : std::max(held_locks - 1, 0);
  return code;
}

int FaultVfs::Stat(std::string_view name, EntryKind* kind) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  ++calls.stat;
  return inner_.Stat(name, kind);
}

int FaultVfs::CurrentDir(std::string* out) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  ++calls.current_dir;
  return inner_.CurrentDir(out);
}

int FaultVfs::CreateNew(std::string_view name, File** out) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  // Shares its counter and operation kind with Create, so a fault planned for kOpCreate hits
  // whichever comes first.
  ++calls.create;
  if (Faulted(name)) sequence.push_back(kOpCreate);
  if (int code = CountedOn(kOpCreate, name)) {
    *out = nullptr;
    return code;
  }
  const int code = inner_.CreateNew(name, out);
  if (code == kOk) ++open_files;
  if (code == kOk && !Faulted(name)) spared_.push_back(*out);
  if (code == kOk && !slow_name_.empty() && name == slow_name_) slow_.push_back(*out);
  return code;
}

int FaultVfs::OpenRegular(std::string_view name, int access, File** out, EntryKind* kind) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  ++calls.open;
  const bool faulted = Faulted(name);
  if (faulted) sequence.push_back(kOpOpen);
  if (int code = CountedOn(kOpOpen, name)) {
    *out = nullptr;
    *kind = EntryKind::kNone;
    return code;
  }
  const int code = inner_.OpenRegular(name, access, out, kind);
  if (code == kOk) ++open_files;
  if (code == kOk && !faulted) spared_.push_back(*out);
  if (code == kOk && !slow_name_.empty() && name == slow_name_) slow_.push_back(*out);
  return code;
}

int FaultVfs::RealName(File* f, std::string* out) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  return inner_.RealName(f, out);
}

int FaultVfs::SameAccessAs(File* like, File* f) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  return inner_.SameAccessAs(like, f);
}

int FaultVfs::Links(File* f, int64_t* links) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  return inner_.Links(f, links);
}

// The jobs run where the inner layer runs them; their calls come back
// through this one.
void FaultVfs::Beside(int lane, std::function<void()> job) { inner_.Beside(lane, std::move(job)); }

// Takes no lock: the jobs' own calls need it, and waiting for them while holding it would
// deadlock.
void FaultVfs::AwaitBeside() { inner_.AwaitBeside(); }

}  // namespace platform::testing
