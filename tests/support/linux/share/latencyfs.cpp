// latencyfs BACKING MOUNTPOINT [--latency-us=N] [--direct-io]
//           [--max-request-kib=N] [-o FUSE_OPTIONS]...
//
// A passthrough file system that behaves like a share on a slow network:
// it shows the folder BACKING at MOUNTPOINT and waits N microseconds
// (default 1000) in every request that reaches it, as a file server's
// round trip would take. Runs in the foreground until it is unmounted
// (fusermount3 -u MOUNTPOINT), sent SIGTERM or SIGINT, or its parent ends.
//
//   --direct-io        every open bypasses the kernel's page cache: each
//                      read and write of a program is a request here, cut
//                      at the largest request and at the pages its buffer
//                      spans (a share client with no cache); without it
//                      the page cache stands in front (a caching client:
//                      reads ahead, writes through), kept from an open to
//                      its close
//   --max-request-kib  the largest read or write request the kernel may
//                      send, default 1024 (the kernel's own limit unless
//                      fs.fuse.max_pages_limit is raised); run as root, the
//                      kernel's read-ahead on the mount is raised to it too
//
// Attributes and names are not cached by the kernel (attr_timeout,
// entry_timeout and negative_timeout 0, as a share mounted with
// actimeo=0); an -o given here overrides that.
//
// The file ".latencyfs" in the root, not listed, counts the requests:
// reading it gives one "NAME COUNT" line per kind (read, write, read_bytes,
// write_bytes, fsync, truncate, lock, open, getattr, other); writing to it
// or truncating it sets every count to 0. Its own requests are not counted
// and not delayed.
//
// Byte-range locks (fcntl) reach the backing file: every lock owner the
// kernel names (a process for classic locks, an open file description for
// open-file-description locks) gets an open file description of its own on
// the backing file and holds its locks there as open-file-description
// locks. So locks of different owners through the mount refuse each
// other, locks taken on the backing file by other processes refuse them
// and are refused by them, and one owner's locks never refuse each other.
// A classic owner's locks go when it closes the file (the kernel's flush);
// every owner's locks taken through an open go when that open is released.
//
// Exit code: 0 after an unmount, 1 when the mount failed, 2 bad arguments.
#define FUSE_USE_VERSION 35

#include <fcntl.h>
#include <fuse.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

namespace {

constexpr int kExitUsage = 2;
constexpr const char kControlPath[] = "/.latencyfs";

// ---- Settings and counts ----------------------------------------------------

struct Settings {
  std::chrono::microseconds latency{1000};
  bool direct_io = false;
  unsigned max_request = 1024 * 1024;
  int backing = -1;  // descriptor of the backing folder
  std::string mountpoint;
};

Settings settings;

enum Count {
  kRead,
  kWrite,
  kReadBytes,
  kWriteBytes,
  kFsync,
  kTruncate,
  kLock,
  kOpen,
  kGetattr,
  kOther,
  kCounts
};

constexpr const char* kCountNames[kCounts] = {
    "read", "write",   "read_bytes", "write_bytes", "fsync",
    "truncate", "lock", "open",      "getattr",     "other"};

std::atomic<uint64_t> counts[kCounts];

// One request of a kind: counted, then the round trip.
void Request(Count kind) {
  counts[kind].fetch_add(1, std::memory_order_relaxed);
  if (settings.latency.count() > 0)
    std::this_thread::sleep_for(settings.latency);
}

std::string CountsText() {
  std::string text;
  for (int i = 0; i < kCounts; ++i)
    text += std::string(kCountNames[i]) + " " +
            std::to_string(counts[i].load(std::memory_order_relaxed)) + "\n";
  return text;
}

void ResetCounts() {
  for (auto& c : counts) c.store(0, std::memory_order_relaxed);
}

bool IsControl(const char* path) {
  return path != nullptr && std::strcmp(path, kControlPath) == 0;
}

// The backing folder's entry for a path of the mount ("/a/b" is "a/b").
const char* Rel(const char* path) {
  while (*path == '/') ++path;
  return *path == '\0' ? "." : path;
}

int Fail() { return -errno; }

// The handle of an open control file: marks it apart from backing files.
constexpr uint64_t kControlHandle = ~uint64_t{0};

// ---- Locks --------------------------------------------------------------------

// The open file descriptions that hold the locks of the owners, one per
// owner and backing file, opened on the backing file through the open that
// first took a lock for the owner.
struct OwnerKey {
  dev_t dev;
  ino_t ino;
  uint64_t owner;
  bool operator<(const OwnerKey& o) const {
    return std::tie(dev, ino, owner) < std::tie(o.dev, o.ino, o.owner);
  }
};

struct OwnerLocks {
  int fd;
  uint64_t opened_through;  // the handle of the open it came through
};

std::mutex locks_mutex;
std::map<OwnerKey, OwnerLocks> owners;

bool KeyOf(int fd, uint64_t owner, OwnerKey* key) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  *key = OwnerKey{st.st_dev, st.st_ino, owner};
  return true;
}

// The owner's descriptor on the backing file, made when create is set;
// -1 when there is none (errno set when making one failed).
int OwnerFd(uint64_t fh, uint64_t owner, bool create) {
  OwnerKey key;
  if (!KeyOf(static_cast<int>(fh), owner, &key)) return -1;
  std::lock_guard<std::mutex> hold(locks_mutex);
  auto it = owners.find(key);
  if (it != owners.end()) return it->second.fd;
  errno = 0;
  if (!create) return -1;
  // A new open file description of the same file, whatever its name is
  // now: through the descriptor's entry in /proc.
  const std::string self = "/proc/self/fd/" + std::to_string(fh);
  const int fd = open(self.c_str(), O_RDWR | O_CLOEXEC);
  const int any = fd >= 0 ? fd : open(self.c_str(), O_RDONLY | O_CLOEXEC);
  if (any < 0) return -1;
  owners[key] = OwnerLocks{any, fh};
  return any;
}

void DropOwner(uint64_t fh, uint64_t owner) {
  OwnerKey key;
  if (!KeyOf(static_cast<int>(fh), owner, &key)) return;
  std::lock_guard<std::mutex> hold(locks_mutex);
  auto it = owners.find(key);
  if (it == owners.end()) return;
  close(it->second.fd);  // its locks go with it
  owners.erase(it);
}

void DropOwnersOpenedThrough(uint64_t fh) {
  std::lock_guard<std::mutex> hold(locks_mutex);
  for (auto it = owners.begin(); it != owners.end();) {
    if (it->second.opened_through == fh) {
      close(it->second.fd);
      it = owners.erase(it);
    } else {
      ++it;
    }
  }
}

bool WholeFile(const struct flock* lock) {
  return lock->l_start == 0 && lock->l_len == 0;
}

int Lock(const char*, fuse_file_info* fi, int cmd, struct flock* lock) {
  if (fi->fh == kControlHandle) return -ENOLCK;
  // At a close the library itself releases the closing owner's locks: no
  // request of the kernel's, so no round trip.
  if (fi->flush == 0) Request(kLock);
  const bool unlock = lock->l_type == F_UNLCK;
  if (unlock && WholeFile(lock)) {
    DropOwner(fi->fh, fi->lock_owner);
    return 0;
  }
  const int fd = OwnerFd(fi->fh, fi->lock_owner, !unlock);
  if (fd < 0) return errno != 0 ? Fail() : 0;  // nothing held to release
  const int ofd_cmd = cmd == F_GETLK    ? F_OFD_GETLK
                      : cmd == F_SETLKW ? F_OFD_SETLKW
                                        : F_OFD_SETLK;
  struct flock ofd = *lock;
  ofd.l_pid = 0;  // must be 0 for open-file-description locks
  int rc;
  do {
    rc = fcntl(fd, ofd_cmd, &ofd);
  } while (rc != 0 && errno == EINTR && ofd_cmd == F_OFD_SETLKW);
  if (rc != 0) return errno == EACCES ? -EAGAIN : Fail();
  if (cmd == F_GETLK) *lock = ofd;
  return 0;
}

// ---- Files and folders ----------------------------------------------------------

int Getattr(const char* path, struct stat* st, fuse_file_info* fi) {
  if (IsControl(path)) {
    std::memset(st, 0, sizeof *st);
    st->st_mode = S_IFREG | 0666;
    st->st_nlink = 1;
    st->st_size = 0;  // read to its end, as a file in /proc
    return 0;
  }
  Request(kGetattr);
  const int rc = fi != nullptr
                     ? fstat(static_cast<int>(fi->fh), st)
                     : fstatat(settings.backing, Rel(path), st,
                               AT_SYMLINK_NOFOLLOW);
  return rc == 0 ? 0 : Fail();
}

int Readlink(const char* path, char* buf, size_t size) {
  Request(kOther);
  const ssize_t n = readlinkat(settings.backing, Rel(path), buf, size - 1);
  if (n < 0) return Fail();
  buf[n] = '\0';
  return 0;
}

int Mknod(const char* path, mode_t mode, dev_t dev) {
  Request(kOther);
  return mknodat(settings.backing, Rel(path), mode, dev) == 0 ? 0 : Fail();
}

int Mkdir(const char* path, mode_t mode) {
  Request(kOther);
  return mkdirat(settings.backing, Rel(path), mode) == 0 ? 0 : Fail();
}

int Unlink(const char* path) {
  if (IsControl(path)) return -EPERM;
  Request(kOther);
  return unlinkat(settings.backing, Rel(path), 0) == 0 ? 0 : Fail();
}

int Rmdir(const char* path) {
  Request(kOther);
  return unlinkat(settings.backing, Rel(path), AT_REMOVEDIR) == 0 ? 0
                                                                  : Fail();
}

int Symlink(const char* target, const char* path) {
  Request(kOther);
  return symlinkat(target, settings.backing, Rel(path)) == 0 ? 0 : Fail();
}

int Rename(const char* from, const char* to, unsigned int flags) {
  if (IsControl(from) || IsControl(to)) return -EPERM;
  Request(kOther);
  return renameat2(settings.backing, Rel(from), settings.backing, Rel(to),
                   flags) == 0
             ? 0
             : Fail();
}

int Link(const char* from, const char* to) {
  Request(kOther);
  return linkat(settings.backing, Rel(from), settings.backing, Rel(to), 0) ==
                 0
             ? 0
             : Fail();
}

int Chmod(const char* path, mode_t mode, fuse_file_info* fi) {
  Request(kOther);
  const int rc = fi != nullptr ? fchmod(static_cast<int>(fi->fh), mode)
                               : fchmodat(settings.backing, Rel(path), mode, 0);
  return rc == 0 ? 0 : Fail();
}

int Chown(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi) {
  Request(kOther);
  const int rc =
      fi != nullptr
          ? fchown(static_cast<int>(fi->fh), uid, gid)
          : fchownat(settings.backing, Rel(path), uid, gid, AT_SYMLINK_NOFOLLOW);
  return rc == 0 ? 0 : Fail();
}

int Truncate(const char* path, off_t size, fuse_file_info* fi) {
  if (IsControl(path)) {
    ResetCounts();
    return 0;
  }
  Request(kTruncate);
  if (fi != nullptr)
    return ftruncate(static_cast<int>(fi->fh), size) == 0 ? 0 : Fail();
  const int fd = openat(settings.backing, Rel(path), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Fail();
  const int rc = ftruncate(fd, size) == 0 ? 0 : Fail();
  close(fd);
  return rc;
}

int Utimens(const char* path, const struct timespec tv[2], fuse_file_info* fi) {
  if (IsControl(path)) return 0;
  Request(kOther);
  const int rc =
      fi != nullptr
          ? futimens(static_cast<int>(fi->fh), tv)
          : utimensat(settings.backing, Rel(path), tv, AT_SYMLINK_NOFOLLOW);
  return rc == 0 ? 0 : Fail();
}

void SetCaching(fuse_file_info* fi) {
  fi->direct_io = settings.direct_io ? 1 : 0;
  fi->keep_cache = 0;  // each open reads what the file holds now
}

int Open(const char* path, fuse_file_info* fi) {
  if (IsControl(path)) {
    if ((fi->flags & O_TRUNC) != 0) ResetCounts();
    fi->fh = kControlHandle;
    fi->direct_io = 1;
    return 0;
  }
  Request(kOpen);
  // The flags as the program gave them (O_TRUNC included), less those of
  // making a file: the kernel sends a create for that.
  const int flags = fi->flags & ~(O_CREAT | O_EXCL | O_NOCTTY);
  const int fd = openat(settings.backing, Rel(path), flags | O_CLOEXEC);
  if (fd < 0) return Fail();
  fi->fh = static_cast<uint64_t>(fd);
  SetCaching(fi);
  return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
  if (IsControl(path)) return -EEXIST;
  Request(kOpen);
  const int fd =
      openat(settings.backing, Rel(path), fi->flags | O_CREAT | O_CLOEXEC, mode);
  if (fd < 0) return Fail();
  fi->fh = static_cast<uint64_t>(fd);
  SetCaching(fi);
  return 0;
}

// The reply to a read or write that moved n bytes (-1: failed), counted.
int Moved(ssize_t n, Count bytes) {
  if (n < 0) return Fail();
  counts[bytes].fetch_add(static_cast<uint64_t>(n), std::memory_order_relaxed);
  return static_cast<int>(n);
}

int Read(const char*, char* buf, size_t size, off_t off, fuse_file_info* fi) {
  if (fi->fh == kControlHandle) {
    const std::string text = CountsText();
    if (off >= static_cast<off_t>(text.size())) return 0;
    const size_t n = std::min(size, text.size() - static_cast<size_t>(off));
    std::memcpy(buf, text.data() + off, n);
    return static_cast<int>(n);
  }
  Request(kRead);
  return Moved(pread(static_cast<int>(fi->fh), buf, size, off), kReadBytes);
}

int Write(const char*, const char* buf, size_t size, off_t off,
          fuse_file_info* fi) {
  if (fi->fh == kControlHandle) {
    ResetCounts();
    return static_cast<int>(size);
  }
  Request(kWrite);
  return Moved(pwrite(static_cast<int>(fi->fh), buf, size, off), kWriteBytes);
}

int Statfs(const char*, struct statvfs* st) {
  Request(kOther);
  return fstatvfs(settings.backing, st) == 0 ? 0 : Fail();
}

// Called at every close of a descriptor; the library then releases the
// classic locks of the closing process through Lock.
int Flush(const char*, fuse_file_info* fi) {
  if (fi->fh == kControlHandle) return 0;
  Request(kOther);
  return 0;
}

int Release(const char*, fuse_file_info* fi) {
  if (fi->fh == kControlHandle) return 0;
  Request(kOther);
  DropOwnersOpenedThrough(fi->fh);
  close(static_cast<int>(fi->fh));
  return 0;
}

int Fsync(const char*, int datasync, fuse_file_info* fi) {
  if (fi->fh == kControlHandle) return 0;
  Request(kFsync);
  const int fd = static_cast<int>(fi->fh);
  return (datasync ? fdatasync(fd) : fsync(fd)) == 0 ? 0 : Fail();
}

int Opendir(const char* path, fuse_file_info* fi) {
  Request(kOther);
  const int fd =
      openat(settings.backing, Rel(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail();
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    const int err = errno;
    close(fd);
    return -err;
  }
  fi->fh = reinterpret_cast<uintptr_t>(dir);
  return 0;
}

int Readdir(const char*, void* buf, fuse_fill_dir_t fill, off_t,
            fuse_file_info* fi, fuse_readdir_flags) {
  Request(kOther);
  DIR* dir = reinterpret_cast<DIR*>(static_cast<uintptr_t>(fi->fh));
  rewinddir(dir);
  while (const dirent* e = readdir(dir)) {
    struct stat st = {};
    st.st_ino = e->d_ino;
    st.st_mode = static_cast<mode_t>(DTTOIF(e->d_type));
    if (fill(buf, e->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0)
      break;
  }
  return 0;
}

int Releasedir(const char*, fuse_file_info* fi) {
  closedir(reinterpret_cast<DIR*>(static_cast<uintptr_t>(fi->fh)));
  return 0;
}

int Access(const char* path, int mask) {
  if (IsControl(path)) return 0;
  Request(kOther);
  return faccessat(settings.backing, Rel(path), mask, 0) == 0 ? 0 : Fail();
}

// The kernel reads ahead of a cached file by at most its device's
// read_ahead_kb, 128 KiB unless told otherwise, in requests of that size;
// a share client reads ahead in its largest requests or more. Set once the
// mount answers (root only; without it, 128 KiB stays).
void SetReadAhead() {
  struct stat st;
  if (stat(settings.mountpoint.c_str(), &st) != 0) return;
  const std::string knob = "/sys/class/bdi/" + std::to_string(major(st.st_dev)) +
                           ":" + std::to_string(minor(st.st_dev)) +
                           "/read_ahead_kb";
  FILE* f = std::fopen(knob.c_str(), "w");
  if (f == nullptr) {
    std::fprintf(stderr, "latencyfs: read-ahead stays at the kernel's: %s: %s\n",
                 knob.c_str(), std::strerror(errno));
    return;
  }
  std::fprintf(f, "%u\n", settings.max_request / 1024);
  std::fclose(f);
}

void* Init(fuse_conn_info* conn, fuse_config* cfg) {
  conn->max_write = settings.max_request;
  conn->max_read = settings.max_request;
  conn->max_readahead = settings.max_request;
  // The cache is the kernel's from an open to its close, as a caching share
  // client keeps it; the kernel's own writes, which change the file's
  // time, do not throw it away. Sizes and times still come from here at
  // every look.
  conn->want &= ~FUSE_CAP_AUTO_INVAL_DATA;
  if (!settings.direct_io) std::thread(SetReadAhead).detach();
  cfg->use_ino = 1;
  // Operations on an open file take its descriptor, so a file removed or
  // renamed over while open goes on as on a server: no hidden copies.
  cfg->nullpath_ok = 1;
  cfg->hard_remove = 1;
  cfg->kernel_cache = 0;
  cfg->auto_cache = 0;
  return nullptr;
}

fuse_operations Operations() {
  fuse_operations ops = {};
  ops.getattr = Getattr;
  ops.readlink = Readlink;
  ops.mknod = Mknod;
  ops.mkdir = Mkdir;
  ops.unlink = Unlink;
  ops.rmdir = Rmdir;
  ops.symlink = Symlink;
  ops.rename = Rename;
  ops.link = Link;
  ops.chmod = Chmod;
  ops.chown = Chown;
  ops.truncate = Truncate;
  ops.open = Open;
  ops.read = Read;
  ops.write = Write;
  ops.statfs = Statfs;
  ops.flush = Flush;
  ops.release = Release;
  ops.fsync = Fsync;
  ops.opendir = Opendir;
  ops.readdir = Readdir;
  ops.releasedir = Releasedir;
  ops.init = Init;
  ops.access = Access;
  ops.create = Create;
  ops.lock = Lock;
  ops.utimens = Utimens;
  return ops;
}

// ---- Command line -----------------------------------------------------------------

bool ReadNumber(std::string_view text, long long min, long long* value) {
  const std::string s(text);
  char* end = nullptr;
  errno = 0;
  *value = std::strtoll(s.c_str(), &end, 10);
  return errno == 0 && end != s.c_str() && *end == '\0' && *value >= min;
}

int Usage() {
  std::fprintf(stderr,
               "usage: latencyfs BACKING MOUNTPOINT [--latency-us=N] "
               "[--direct-io] [--max-request-kib=N] [-o OPTIONS]...\n");
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  std::vector<std::string> passed;  // options for the FUSE library
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    long long n = 0;
    if (arg.starts_with("--latency-us=")) {
      if (!ReadNumber(arg.substr(13), 0, &n)) return Usage();
      settings.latency = std::chrono::microseconds(n);
    } else if (arg == "--direct-io") {
      settings.direct_io = true;
    } else if (arg.starts_with("--max-request-kib=")) {
      if (!ReadNumber(arg.substr(18), 4, &n) || n > 1024 * 1024)
        return Usage();
      settings.max_request = static_cast<unsigned>(n * 1024);
    } else if (arg == "-o" && i + 1 < argc) {
      passed.push_back("-o");
      passed.push_back(argv[++i]);
    } else if (arg.starts_with("-")) {
      return Usage();
    } else {
      positional.emplace_back(arg);
    }
  }
  if (positional.size() != 2) return Usage();
  char* mountpoint = realpath(positional[1].c_str(), nullptr);
  if (mountpoint == nullptr) {
    std::fprintf(stderr, "latencyfs: %s: %s\n", positional[1].c_str(),
                 std::strerror(errno));
    return kExitUsage;
  }
  settings.mountpoint = mountpoint;
  std::free(mountpoint);
  settings.backing =
      open(positional[0].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (settings.backing < 0) {
    std::fprintf(stderr, "latencyfs: %s: %s\n", positional[0].c_str(),
                 std::strerror(errno));
    return kExitUsage;
  }
  // Whoever started it may end without unmounting: the mount goes then.
  prctl(PR_SET_PDEATHSIG, SIGTERM);

  std::vector<std::string> args = {
      "latencyfs", positional[1], "-f", "-o",
      "fsname=latencyfs,subtype=latencyfs,default_permissions,max_threads=16,max_idle_threads=16,"
      "attr_timeout=0,entry_timeout=0,negative_timeout=0,max_read=" +
          std::to_string(settings.max_request)};
  args.insert(args.end(), passed.begin(), passed.end());
  std::vector<char*> pointers;
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  const fuse_operations ops = Operations();
  return fuse_main(static_cast<int>(args.size()), pointers.data(), &ops,
                   nullptr) == 0
             ? 0
             : 1;
}
