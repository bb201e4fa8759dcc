/*
 * Models a file system whose writes wait in a cache, so that a test can cut the power and see what
 * the disk would hold. Operations go to live_ at once, while successful changes also queue in
 * pending_ until Sync() moves those of one file to disk_. Once the permitted calls are used up,
 * operations still work on live_ but no longer reach pending_ or disk_. DiskAfterCut() then builds
 * a disk from disk_ and a chosen part of the queue.
 */
#include "tests/support/cache_vfs.h"

#include <algorithm>

namespace platform::testing {

// The file counts as already on the disk: nothing is queued and no call is counted. live_ comes
// first because the next line moves the bytes away.
void CacheVfs::SetFile(const std::string& name, std::string bytes) {
  live_.SetFile(name, bytes);
  disk_[name] = std::move(bytes);
}

// Call it once per operation, since it counts. With calls_left_ at 2, two calls return true and
// later ones false; a negative value sets no limit.
bool CacheVfs::Powered() {
  ++calls;
  if (calls_left_ == 0) return false;
  if (calls_left_ > 0) --calls_left_;
  return true;
}

// Queued changes go by name, but callers hand over a File*. An unknown one gives an empty name.
std::string CacheVfs::NameOf(File* f) const {
  const auto it = names_.find(f);
  return it == names_.end() ? std::string() : it->second;
}

void CacheVfs::Apply(std::map<std::string, std::string>& disk, const Pending& p) {
  switch (p.kind) {
    case Pending::kCreate:
      disk[p.name].clear();
      return;
    case Pending::kRemove:
      disk.erase(p.name);
      return;
    default:
      break;
  }
  const auto it = disk.find(p.name);
  if (it == disk.end()) return;  // its making did not reach the disk
  std::string& bytes = it->second;
  if (p.kind == Pending::kTruncate) {
    bytes.resize(static_cast<size_t>(p.offset), '\0');
    return;
  }
  // A gap before the write is filled with zeros: 2 bytes at offset 5 of a 3-byte file make it 7
  // long, with bytes 3 and 4 zero.
  const size_t end = static_cast<size_t>(p.offset) + p.bytes.size();
  if (bytes.size() < end) bytes.resize(end, '\0');
  std::copy(p.bytes.begin(), p.bytes.end(), bytes.begin() + p.offset);
}

int CacheVfs::Open(std::string_view name, int access, int share, File** out) {
  // Opening changes nothing on the disk, so the result is not needed, but the call must count.
  Powered();
  const int code = live_.Open(name, access, share, out);
  if (code == kOk) names_[*out] = std::string(name);
  return code;
}

int CacheVfs::Create(std::string_view name, File** out) {
  const bool powered = Powered();
  const int code = live_.Create(name, out);
  if (code != kOk) return code;
  names_[*out] = std::string(name);
  if (powered) pending_.push_back({Pending::kCreate, std::string(name), 0, {}});
  return kOk;
}

int CacheVfs::Remove(std::string_view name) {
  const bool powered = Powered();
  const int code = live_.Remove(name);
  if (code == kOk && powered) pending_.push_back({Pending::kRemove, std::string(name), 0, {}});
  return code;
}

// Closing a file flushes nothing.
int CacheVfs::Close(File* f) {
  Powered();
  // Queued changes hold their own copy of the name and so outlive the handle.
  names_.erase(f);
  return live_.Close(f);
}

int CacheVfs::Read(File* f, int64_t offset, void* buf, int32_t len, int32_t* done) {
  Powered();
  return live_.Read(f, offset, buf, len, done);
}

int CacheVfs::Write(File* f, int64_t offset, const void* buf, int32_t len, int32_t* done) {
  const bool powered = Powered();
  const int code = live_.Write(f, offset, buf, len, done);
  if (code != kOk || !powered) return code;
  const auto* bytes = static_cast<const char*>(buf);
  // Split into pieces so that a cut can keep some and lose others: two and a half pieces make
  // three entries. Only the *done bytes really written are queued.
  for (int32_t at = 0; at < *done; at += kPiece) {
    const int32_t n = std::min(kPiece, *done - at);
    pending_.push_back({Pending::kWrite, NameOf(f), offset + at, std::string(bytes + at, n)});
  }
  return kOk;
}

int CacheVfs::Length(File* f, int64_t* len) {
  Powered();
  return live_.Length(f, len);
}

int CacheVfs::Truncate(File* f, int64_t len) {
  const bool powered = Powered();
  const int code = live_.Truncate(f, len);
  if (code == kOk && powered) pending_.push_back({Pending::kTruncate, NameOf(f), len, {}});
  return code;
}

// What waits for the file reaches the disk, its making included.
int CacheVfs::Sync(File* f) {
  // After the cut the queue stays as it is, and only live_ sees the call.
  if (!Powered()) return live_.Sync(f);
  const std::string name = NameOf(f);
  // Both the applied and the remaining changes keep their order, on which the result of
  // overlapping writes depends.
  std::vector<Pending> still;
  for (const Pending& p : pending_) {
    if (p.name == name)
      Apply(disk_, p);
    else
      still.push_back(p);
  }
  pending_ = std::move(still);
  return live_.Sync(f);
}

int CacheVfs::Identify(File* f, std::string_view name, AtName* at) {
  Powered();
  return live_.Identify(f, name, at);
}

int CacheVfs::Lock(File* f, uint32_t offset, uint32_t length, bool lock) {
  Powered();
  return live_.Lock(f, offset, length, lock);
}

int CacheVfs::Stat(std::string_view name, EntryKind* kind) {
  Powered();
  return live_.Stat(name, kind);
}

int CacheVfs::CurrentDir(std::string* out) { return live_.CurrentDir(out); }

std::map<std::string, std::string> CacheVfs::DiskAfterCut(
    const std::function<bool(size_t, const Pending&)>& keep) const {
  // Works on a copy, so one state can be tried with many choices of keep. If a new file's creation
  // is dropped, its kept writes have no effect.
  std::map<std::string, std::string> disk = disk_;
  for (size_t i = 0; i < pending_.size(); ++i)
    if (keep(i, pending_[i])) Apply(disk, pending_[i]);
  return disk;
}

}  // namespace platform::testing
