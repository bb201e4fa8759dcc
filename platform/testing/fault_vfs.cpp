/*
 * Wraps another Vfs so that a test can make chosen calls fail and see what was asked of it. Each
 * call is counted first, then either answered with a planted error or passed to inner_. Reads and
 * writes share Trigger, which matches a fault by byte offset.
 */
#include "platform/testing/fault_vfs.h"

namespace platform::testing {

int FaultVfs::Trigger(Fault& fault, int64_t offset, int32_t len,
                      int32_t* done) {
  // A negative offset means no fault is planted, and done is left for the inner call to set.
  if (fault.offset < 0) return kOk;
  *done = 0;
  if (fault.fired) return fault.code;  // only persistent faults stay set
  // The range is half open: a read of 512 bytes at 512 meets a fault at 1023 but not one at 1024.
  if (fault.offset < offset || fault.offset >= offset + len) return kOk;
  // Copied first, since resetting a one-shot fault below wipes its code.
  int code = fault.code;
  if (fault.persistent)
    fault.fired = true;
  else
    fault = Fault{};
  return code;
}

// Call counts and recorded locks are kept.
void FaultVfs::ClearFaults() {
  opens_to_fail_ = 0;
  length_code_ = unlock_code_ = 0;
  read_ = write_ = Fault{};
}

int FaultVfs::Open(std::string_view name, int access, int share, File** out) {
  ++calls.open;
  last_access = access;
  last_share = share;
  if (opens_to_fail_ > 0) {
    --opens_to_fail_;
    *out = nullptr;
    return open_code_;
  }
  return inner_.Open(name, access, share, out);
}

int FaultVfs::Create(std::string_view name, File** out) {
  ++calls.create;
  return inner_.Create(name, out);
}

int FaultVfs::Close(File* f) {
  ++calls.close;
  return inner_.Close(f);
}

int FaultVfs::ReadAt(File* f, int64_t offset, void* buf, int32_t len,
                     int32_t* done) {
  ++calls.read;
  if (int code = Trigger(read_, offset, len, done)) return code;
  return inner_.ReadAt(f, offset, buf, len, done);
}

int FaultVfs::WriteAt(File* f, int64_t offset, const void* buf, int32_t len,
                      int32_t* done) {
  ++calls.write;
  if (int code = Trigger(write_, offset, len, done)) return code;
  return inner_.WriteAt(f, offset, buf, len, done);
}

int FaultVfs::Length(File* f, int64_t* len) {
  ++calls.length;
  if (length_code_ != 0) {
    *len = 0;
    return length_code_;
  }
  return inner_.Length(f, len);
}

int FaultVfs::Truncate(File* f, int64_t len) {
  ++calls.truncate;
  return inner_.Truncate(f, len);
}

int FaultVfs::Sync(File* f) {
  ++calls.sync;
  return inner_.Sync(f);
}

int FaultVfs::Lock(File* f, uint32_t offset, uint32_t length, bool lock) {
  ++calls.lock;
  // Recorded before the outcome is known, so a refused unlock is listed too, though it never
  // reaches inner_.
  locks.push_back({offset, length, lock});
  const int code = lock ? 0 : unlock_code_;
  return code != 0 ? code : inner_.Lock(f, offset, length, lock);
}

int FaultVfs::Stat(std::string_view name, EntryKind* kind) {
  ++calls.stat;
  return inner_.Stat(name, kind);
}

int FaultVfs::CurrentDir(std::string* out) {
  ++calls.current_dir;
  return inner_.CurrentDir(out);
}

}  // namespace platform::testing
