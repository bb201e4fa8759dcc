// The Linux file system backend: files, byte-range locks, directory lookups
// and the current directory. System error numbers are turned into the
// program's error codes at one place (ErrnoCode) and kept nowhere else.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/job_queue.h"

namespace platform {

namespace {

// An open file of this backend: its descriptor.
class LinuxFile : public File {
 public:
  explicit LinuxFile(int descriptor) : fd(descriptor) {}
  int fd;
  // The names the file had when it was opened (0: not looked at): what
  // Links tells without a request of its own, a round trip on a share.
  int64_t links = 0;
};

int Fd(File* f) { return static_cast<LinuxFile*>(f)->fd; }

// The outcome of a call on f; a failure keeps errno in the file.
int Noted(File* f, int code) {
  if (code != kOk) f->host_error = errno;
  return code;
}

enum class Transfer { kNone, kRead, kWrite };

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The folder part of a path ("." when there is none); trailing separators
// of the name itself do not count.
std::string ParentOf(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The one table from errno to the program's codes. A missing entry is "file
// not found" unless the folder it should be in is missing too.
int ErrnoCode(int err, Transfer transfer = Transfer::kNone,
              const std::string* path = nullptr) {
  switch (err) {
    case 0:
      return kOk;
    case ENOENT:
      return (path != nullptr && !Exists(ParentOf(*path))) ? kErrPathNotFound
                                                           : kErrFileNotFound;
    case ENOTDIR:
      return kErrPathNotFound;
    case EEXIST:
      return kErrFileExists;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kErrAccessDenied;
    case EROFS:
      return kErrWriteProtect;
    case EMFILE:
    case ENFILE:
      return kErrTooManyOpenFiles;
    case ENAMETOOLONG:
      return kErrNameTooLong;
    case ENOSPC:
    case EDQUOT:
      return kErrDiskFull;
    // A write past the process's file-size limit.
    case EFBIG:
      return kErrFileTooLarge;
    // A range that another process holds under a lock the system enforces.
    case EAGAIN:
      return kErrLockViolation;
    // The file is in use by the system or another process for the moment.
    case EBUSY:
    case ETXTBSY:
      return kErrSharingViolation;
    case EIO:
      if (transfer == Transfer::kRead) return kErrReadFault;
      if (transfer == Transfer::kWrite) return kErrWriteFault;
      return kErrGeneralFailure;
    case EBADF:
      return kErrInvalidHandle;
    default:
      return kErrGeneralFailure;
  }
}

// Runs a system call again while a signal interrupts it (-1 with EINTR).
template <typename Call>
auto Restarted(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

// The outcome of a system call that returns -1 on failure.
int Outcome(int64_t result, Transfer transfer = Transfer::kNone) {
  return result == -1 ? ErrnoCode(errno, transfer) : kOk;
}

// One pread or pwrite of len bytes, made by call; what it moved in *done.
template <typename Call>
int TransferOnce(int32_t len, Transfer transfer, int32_t* done, Call call) {
  *done = 0;
  if (len < 0) return kErrGeneralFailure;
  const ssize_t n = Restarted(call);
  const int code = Outcome(n, transfer);
  if (code == kOk) *done = static_cast<int32_t>(n);
  return code;
}

// A name as the system takes it. A name holding a NUL byte cannot exist:
// the system would see only the part before it, a different file.
bool SystemPath(std::string_view name, std::string* path) {
  if (name.find('\0') != std::string_view::npos) return false;
  path->assign(name);
  return true;
}

// open() of a name with flags, new files with 0666 less the umask. The open
// itself never waits: a FIFO without a writer, or a device that waits for
// a line, would otherwise hold it for ever (a regular file does not mind the
// flag). A file under another process's lease (the form a file server's
// oplock or delegation takes on Linux) then refuses the open with EAGAIN
// while the holder is asked to let go: another process holds the file for
// the moment, a sharing violation, worth trying again.
int OpenDescriptor(std::string_view name, int flags, File** out) {
  *out = nullptr;
  std::string path;
  if (!SystemPath(name, &path)) return kErrFileNotFound;
  const int fd = Restarted(
      [&] { return ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666); });
  if (fd < 0 && errno == EAGAIN) return kErrSharingViolation;
  if (fd < 0) return ErrnoCode(errno, Transfer::kNone, &path);
  *out = new LinuxFile(fd);
  return kOk;
}

int OpenFlags(int access) {
  switch (access) {
    case kAccessRead:
      return O_RDONLY;
    case kAccessWrite:
      return O_WRONLY;
    default:
      return O_RDWR;
  }
}

void* ServeJobs(void* queue) {
  static_cast<JobQueue*>(queue)->Serve();
  return nullptr;
}

// The thread of the jobs is started with every signal blocked, and keeps
// them so: a signal for the process reaches the main thread, which holds
// the ending ones over a removal and then lets them through.
bool SpawnHoldingSignals(JobQueue* queue) {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const bool started = pthread_create(&thread, &attr, &ServeJobs, queue) == 0;
  pthread_attr_destroy(&attr);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return started;
}

// The jobs beside the caller: never destroyed (their threads wait on them
// until the process ends). A forked copy of the process has none of the
// threads, and maybe a queue locked by one of them: it starts lanes of its
// own.
BesideLanes* g_lanes = nullptr;

void NewLanesInChild() { g_lanes = new BesideLanes(&SpawnHoldingSignals); }

BesideLanes& Lanes() {
  static const bool made = [] {
    g_lanes = new BesideLanes(&SpawnHoldingSignals);
    pthread_atfork(nullptr, nullptr, &NewLanesInChild);
    return true;
  }();
  (void)made;
  return *g_lanes;
}

class LinuxVfs : public VfsWithLanes {
 public:
  LinuxVfs() : VfsWithLanes(&Lanes) {}

  // Linux has no share modes: other processes may always open the file, and
  // the byte-range locks are the only coordination. The share value is
  // accepted and ignored.
  int Open(std::string_view name, int access, int /*share*/,
           File** out) override {
    if (access < kAccessRead || access > kAccessReadWrite) {
      *out = nullptr;
      return kErrAccessDenied;
    }
    int code = OpenDescriptor(name, OpenFlags(access), out);
    if (code != kOk) return code;
    // A folder opens for reading on Linux; it is no data file.
    struct stat st;
    code = ::fstat(Fd(*out), &st) != 0 ? ErrnoCode(errno)
           : S_ISDIR(st.st_mode)         ? kErrAccessDenied
                                         : kOk;
    if (code == kOk) static_cast<LinuxFile*>(*out)->links = static_cast<int64_t>(st.st_nlink);
    if (code != kOk) {
      Close(*out);
      *out = nullptr;
    }
    return code;
  }

  int Create(std::string_view name, File** out) override {
    return OpenDescriptor(name, O_RDWR | O_CREAT | O_TRUNC, out);
  }

  int CreateNew(std::string_view name, File** out) override {
    return OpenDescriptor(name, O_RDWR | O_CREAT | O_EXCL, out);
  }

  // O_NOFOLLOW refuses a link at the last part of the name (ELOOP); a
  // FIFO or a device opens without waiting (O_NONBLOCK) and is let go
  // again once fstat tells what it is.
  int OpenRegular(std::string_view name, int access, File** out,
                  EntryKind* kind) override {
    *kind = EntryKind::kNone;
    *out = nullptr;
    if (access < kAccessRead || access > kAccessReadWrite) return kErrAccessDenied;
    std::string path;
    if (!SystemPath(name, &path)) return kErrFileNotFound;
    const int fd = Restarted([&] {
      return ::open(path.c_str(),
                    OpenFlags(access) | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    });
    if (fd < 0) {
      const int err = errno;
      if (err == ELOOP || err == ENXIO || err == ENODEV) {
        *kind = EntryKind::kOther;
        return kErrAccessDenied;
      }
      if (err == EISDIR) {
        *kind = EntryKind::kDirectory;
        return kErrAccessDenied;
      }
      if (err == EAGAIN) return kErrSharingViolation;
      return ErrnoCode(err, Transfer::kNone, &path);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      const int code = ErrnoCode(errno);
      ::close(fd);
      return code;
    }
    *kind = S_ISREG(st.st_mode)   ? EntryKind::kFile
            : S_ISDIR(st.st_mode) ? EntryKind::kDirectory
                                  : EntryKind::kOther;
    if (*kind != EntryKind::kFile) {
      ::close(fd);
      return kErrAccessDenied;
    }
    *out = new LinuxFile(fd);
    return kOk;
  }

  // The kernel's own link for the descriptor: the file's name with every
  // symbolic link resolved, whichever path opened it. A file whose name
  // was removed meanwhile has none.
  int RealName(File* f, std::string* out) override {
    out->clear();
    const std::string link = "/proc/self/fd/" + std::to_string(Fd(f));
    std::vector<char> buf(256);
    for (;;) {
      const ssize_t n = ::readlink(link.c_str(), buf.data(), buf.size());
      if (n < 0) return Noted(f, ErrnoCode(errno));
      if (static_cast<size_t>(n) < buf.size()) {
        out->assign(buf.data(), static_cast<size_t>(n));
        break;
      }
      buf.resize(buf.size() * 2);
    }
    // The kernel marks a name that is gone.
    constexpr std::string_view kDeleted = " (deleted)";
    if (out->empty() || (*out)[0] != '/' ||
        (out->size() > kDeleted.size() &&
         out->compare(out->size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)) {
      out->clear();
      return kErrFileNotFound;
    }
    return kOk;
  }

  // The mode bits of `like`, and its group where this user may give it;
  // where not, its group's rights are not given to another group.
  int SameAccessAs(File* like, File* f) override {
    struct stat st;
    if (::fstat(Fd(like), &st) != 0) return Noted(f, ErrnoCode(errno));
    mode_t mode = st.st_mode & 0777;
    if (::fchown(Fd(f), static_cast<uid_t>(-1), st.st_gid) != 0) mode &= ~static_cast<mode_t>(070);
    if (::fchmod(Fd(f), mode) != 0) return Noted(f, ErrnoCode(errno));
    return kOk;
  }

  int Links(File* f, int64_t* links) override {
    *links = static_cast<LinuxFile*>(f)->links;
    if (*links > 0) return kOk;
    *links = 1;
    struct stat st;
    if (::fstat(Fd(f), &st) != 0) return Noted(f, ErrnoCode(errno));
    *links = static_cast<int64_t>(st.st_nlink);
    return kOk;
  }

  int Remove(std::string_view name) override {
    std::string path;
    if (!SystemPath(name, &path)) return kErrFileNotFound;
    if (::unlink(path.c_str()) != 0)
      return ErrnoCode(errno, Transfer::kNone, &path);
    return kOk;
  }

  // The descriptor is gone after close() whatever it reports (an EINTR
  // included), so the File is always released.
  // An I/O error at the close tells of a write that the system could not
  // make after all (a share's client sends what it kept back then).
  int Close(File* f) override {
    if (f == nullptr) return kErrInvalidHandle;
    const int code =
        ::close(Fd(f)) == 0 || errno == EINTR ? kOk : ErrnoCode(errno, Transfer::kWrite);
    delete f;
    return code;
  }

  int Read(File* f, int64_t offset, void* buf, int32_t len,
           int32_t* done) override {
    return Noted(f, TransferOnce(len, Transfer::kRead, done, [&] {
      return ::pread(Fd(f), buf, static_cast<size_t>(len), offset);
    }));
  }

  int Write(File* f, int64_t offset, const void* buf, int32_t len,
            int32_t* done) override {
    return Noted(f, TransferOnce(len, Transfer::kWrite, done, [&] {
      return ::pwrite(Fd(f), buf, static_cast<size_t>(len), offset);
    }));
  }

  int Length(File* f, int64_t* len) override {
    *len = 0;
    struct stat st;
    const int code = Noted(f, Outcome(::fstat(Fd(f), &st)));
    if (code == kOk) *len = st.st_size;
    return code;
  }

  int Truncate(File* f, int64_t len) override {
    return Noted(f, Outcome(Restarted([&] { return ::ftruncate(Fd(f), len); }),
                            Transfer::kWrite));
  }

  // The data and what is needed to read it back (the length among it);
  // the file's times may follow later.
  int Sync(File* f) override {
    return Noted(f, Outcome(Restarted([&] { return ::fdatasync(Fd(f)); }),
                            Transfer::kWrite));
  }

  // The open file is the entry at the name while both are the same inode
  // of the same device and it still has a name at all (a link count of 0:
  // it was deleted, whatever now stands at its name).
  int Identify(File* f, std::string_view name, AtName* at) override {
    *at = AtName::kNothing;
    struct stat open_st;
    if (::fstat(Fd(f), &open_st) != 0) return Noted(f, ErrnoCode(errno));
    std::string path;
    if (!SystemPath(name, &path)) return kOk;
    struct stat name_st;
    if (::stat(path.c_str(), &name_st) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return kOk;
      return Noted(f, ErrnoCode(errno, Transfer::kNone, &path));
    }
    const bool same = open_st.st_dev == name_st.st_dev &&
                      open_st.st_ino == name_st.st_ino && open_st.st_nlink > 0;
    *at = same ? AtName::kThisFile : AtName::kAnotherFile;
    return kOk;
  }

  // Open-file-description locks: they belong to this open of the file, not
  // to the process, so they conflict with the locks of every other open of
  // the same file (in this process too) and with the classic record locks
  // of other processes, and closing another descriptor does not drop them.
  // A length of 0 locks nothing (fcntl would read it as "up to the end of
  // the file and beyond").
  int Lock(File* f, uint32_t offset, uint32_t length, bool lock) override {
    if (length == 0) return kOk;
    struct flock fl = {};
    fl.l_type = lock ? F_WRLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    if (Restarted([&] { return ::fcntl(Fd(f), F_OFD_SETLK, &fl); }) == 0)
      return kOk;
    return Noted(f, errno == EAGAIN || errno == EACCES ? kErrLockViolation
                                                       : ErrnoCode(errno));
  }

  int Stat(std::string_view name, EntryKind* kind) override {
    *kind = EntryKind::kNone;
    std::string path;
    if (!SystemPath(name, &path)) return kErrFileNotFound;
    // A missing entry is not told from a missing folder: that would take
    // a second request, a round trip on a share, in every run (the
    // journal's look-up), and no caller needs it.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return ErrnoCode(errno);
    if (S_ISDIR(st.st_mode))
      *kind = EntryKind::kDirectory;
    else if (S_ISREG(st.st_mode))
      *kind = EntryKind::kFile;
    else
      *kind = EntryKind::kOther;
    return kOk;
  }

  int CurrentDir(std::string* out) override {
    out->clear();
    std::vector<char> buf(256);
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
      if (errno != ERANGE) return ErrnoCode(errno);
      buf.resize(buf.size() * 2);
    }
    out->assign(buf.data());
    return kOk;
  }
};

}  // namespace

Vfs& HostVfs() {
  static LinuxVfs vfs;
  return vfs;
}

}  // namespace platform
