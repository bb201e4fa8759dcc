/*
 * Keeps a file system in memory: names map to shared byte strings, and each open holds a reference
 * to the string it was opened on, its access and its locks. The handle given out is looked up in
 * the list of opens at every call, so an unknown one yields kErrInvalidHandle. Because the bytes
 * belong to the name and the opens together, a file removed or replaced while open lives on for
 * those opens. Folders are just a list of names.
 */
#include "tests/support/memory_vfs.h"

#include <algorithm>
#include <cstring>

namespace platform::testing {

// One open of a file: the File handed out.
struct MemoryVfs::Open_ : File {
  // Half-open: covers offset up to, but not including, offset + length.
  struct Range {
    uint32_t offset, length;
  };
  Open_(std::shared_ptr<std::string> b, int a) : bytes(std::move(b)), access(a) {}
  // The same string for every open of the file, so a write through one is seen by the others.
  std::shared_ptr<std::string> bytes;
  int access;
  std::vector<Range> locks;
};

namespace {

// The ends are computed in 64 bits: offset 4294967295 with length 1 ends at 4294967296, which
// would wrap to 0 in 32. Ranges that only touch, such as 0 to 10 and 10 to 15, do not overlap.
bool Overlap(uint32_t a, uint32_t alen, uint32_t b, uint32_t blen) {
  const uint64_t a_end = uint64_t{a} + alen;
  const uint64_t b_end = uint64_t{b} + blen;
  return a < b_end && b < a_end;
}

// Files larger than this are refused as a full disk: a fuzzed offset must
// not ask for gigabytes.
constexpr int64_t kMaxFile = int64_t{64} << 20;

}  // namespace

// Defined here, where Open_ is complete, as destroying the owned opens needs.
MemoryVfs::MemoryVfs() = default;
MemoryVfs::~MemoryVfs() = default;

// Compares addresses without following f, so null is simply not found.
MemoryVfs::Open_* MemoryVfs::Find(File* f) const {
  for (const auto& o : opens_)
    if (static_cast<File*>(o.get()) == f) return o.get();
  return nullptr;
}

int MemoryVfs::Open(std::string_view name, int access, int /*share*/,
                    File** out) {
  *out = nullptr;
  if (access < kAccessRead || access > kAccessReadWrite) return kErrAccessDenied;
  const auto it = files_.find(name);
  if (it == files_.end()) {
    // A folder exists but cannot be opened as a file, hence a different error from a missing name.
    return std::find(folders_.begin(), folders_.end(), name) != folders_.end()
               ? kErrAccessDenied
               : kErrFileNotFound;
  }
  opens_.push_back(std::make_unique<Open_>(it->second, access));
  *out = opens_.back().get();
  return kOk;
}

int MemoryVfs::Create(std::string_view name, File** out) {
  *out = nullptr;
  if (std::find(folders_.begin(), folders_.end(), name) != folders_.end())
    return kErrAccessDenied;
  // A new name starts as a null pointer here. An existing file is emptied in place, so its earlier
  // opens see it become empty too.
  auto& bytes = files_[std::string(name)];
  if (bytes)
    bytes->clear();
  else
    bytes = std::make_shared<std::string>();
  opens_.push_back(std::make_unique<Open_>(bytes, kAccessReadWrite));
  *out = opens_.back().get();
  return kOk;
}

int MemoryVfs::Remove(std::string_view name) {
  const auto it = files_.find(name);
  if (it == files_.end()) return kErrFileNotFound;
  files_.erase(it);
  return kOk;
}

int MemoryVfs::Close(File* f) {
  Open_* o = Find(f);
  if (o == nullptr) return kErrInvalidHandle;
  // The open's locks go with it.
  opens_.erase(std::find_if(opens_.begin(), opens_.end(),
                            [&](const auto& p) { return p.get() == o; }));
  return kOk;
}

// Reads short at the end: 5 bytes asked at offset 8 of a 10-byte file give 2. At or past the end
// it is kOk with 0 done.
int MemoryVfs::Read(File* f, int64_t offset, void* buf, int32_t len,
                    int32_t* done) {
  *done = 0;
  Open_* o = Find(f);
  if (o == nullptr) return kErrInvalidHandle;
  if (o->access == kAccessWrite) return kErrAccessDenied;
  if (offset < 0 || len < 0) return kErrGeneralFailure;
  const int64_t size = static_cast<int64_t>(o->bytes->size());
  if (offset >= size) return kOk;
  const int64_t n = std::min<int64_t>(len, size - offset);
  std::memcpy(buf, o->bytes->data() + offset, static_cast<size_t>(n));
  *done = static_cast<int32_t>(n);
  return kOk;
}

int MemoryVfs::Write(File* f, int64_t offset, const void* buf, int32_t len,
                     int32_t* done) {
  *done = 0;
  Open_* o = Find(f);
  if (o == nullptr) return kErrInvalidHandle;
  if (o->access == kAccessRead) return kErrAccessDenied;
  if (offset < 0 || len < 0) return kErrGeneralFailure;
  if (offset + len > kMaxFile) return kErrDiskFull;
  std::string& bytes = *o->bytes;
  // A gap is filled with zeros: 2 bytes written at offset 10 of a 4-byte file make it 12 long,
  // with bytes 4 to 9 zero.
  if (bytes.size() < static_cast<size_t>(offset + len))
    bytes.resize(static_cast<size_t>(offset + len), '\0');
  std::memcpy(bytes.data() + offset, buf, static_cast<size_t>(len));
  *done = len;
  return kOk;
}

int MemoryVfs::Length(File* f, int64_t* len) {
  *len = 0;
  Open_* o = Find(f);
  if (o == nullptr) return kErrInvalidHandle;
  *len = static_cast<int64_t>(o->bytes->size());
  return kOk;
}

int MemoryVfs::Truncate(File* f, int64_t len) {
  Open_* o = Find(f);
  if (o == nullptr) return kErrInvalidHandle;
  if (o->access == kAccessRead) return kErrAccessDenied;
  if (len < 0) return kErrGeneralFailure;
  if (len > kMaxFile) return kErrDiskFull;
  o->bytes->resize(static_cast<size_t>(len), '\0');
  return kOk;
}

int MemoryVfs::Sync(File* f) { return Find(f) ? kOk : kErrInvalidHandle; }

// Compares the string objects, not their contents: a file removed and created again under its name
// is kAnotherFile to an older open. A name with no file is kNothing, and still kOk.
int MemoryVfs::Identify(File* f, std::string_view name, AtName* at) {
  *at = AtName::kNothing;
  Open_* o = Find(f);
  if (o == nullptr) return kErrInvalidHandle;
  const auto it = files_.find(name);
  if (it != files_.end())
    *at = it->second == o->bytes ? AtName::kThisFile : AtName::kAnotherFile;
  return kOk;
}

// Ranges conflict only with those of other opens of the same file; Read and Write do not consult
// them.
int MemoryVfs::Lock(File* f, uint32_t offset, uint32_t length, bool lock) {
  Open_* o = Find(f);
  if (o == nullptr) return kErrInvalidHandle;
  if (length == 0) return kOk;
  if (!lock) {
    auto& ls = o->locks;
    // Only the exact range unlocks: a lock of 0 to 10 is not released by asking for 0 to 5.
    const auto it = std::find_if(ls.begin(), ls.end(), [&](const auto& r) {
      return r.offset == offset && r.length == length;
    });
    if (it == ls.end()) return kErrLockViolation;
    ls.erase(it);
    return kOk;
  }
  for (const auto& other : opens_) {
    if (other.get() == o || other->bytes != o->bytes) continue;
    for (const auto& r : other->locks)
      if (Overlap(r.offset, r.length, offset, length)) return kErrLockViolation;
  }
  // One open may lock a range twice; it then needs two unlocks.
  o->locks.push_back({offset, length});
  return kOk;
}

int MemoryVfs::Stat(std::string_view name, EntryKind* kind) {
  *kind = EntryKind::kNone;
  if (files_.find(name) != files_.end()) {
    *kind = EntryKind::kFile;
    return kOk;
  }
  if (std::find(folders_.begin(), folders_.end(), name) != folders_.end()) {
    *kind = EntryKind::kDirectory;
    return kOk;
  }
  return kErrFileNotFound;
}

int MemoryVfs::CurrentDir(std::string* out) {
  *out = current_dir_;
  return kOk;
}

// Puts a new string under the name, unlike Create: earlier opens keep the old bytes.
void MemoryVfs::SetFile(const std::string& name, std::string bytes) {
  files_[name] = std::make_shared<std::string>(std::move(bytes));
}

// A missing file and an empty one both give ""; HasFile tells them apart.
std::string MemoryVfs::FileBytes(const std::string& name) const {
  const auto it = files_.find(name);
  return it == files_.end() ? std::string() : *it->second;
}

bool MemoryVfs::HasFile(const std::string& name) const {
  return files_.find(name) != files_.end();
}

void MemoryVfs::AddFolder(const std::string& name) { folders_.push_back(name); }

}  // namespace platform::testing
