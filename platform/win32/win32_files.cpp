// The Windows file system backend: files opened with share modes,
// transfers at an offset, byte-range locks, directory search and the
// current directory. The codes of GetLastError are the program's error
// codes as they are (2 file not found, 5 access denied, 32 sharing
// violation, 33 lock violation, 1224 a cut refused while another process
// maps the file, ...).
//
// Names of any length: a name whose full form is too long for Windows'
// plain calls (MAX_PATH) is handed to them in the "\\?\" form, which
// takes up to 32767 characters.
#include <windows.h>

#include <string>

#include "platform/host.h"
#include "platform/job_queue.h"
#include "platform/win32/win32_text.h"

namespace platform {

static_assert(kErrSharingViolation == ERROR_SHARING_VIOLATION);
static_assert(kErrLockViolation == ERROR_LOCK_VIOLATION);
static_assert(kErrUserMappedFile == ERROR_USER_MAPPED_FILE);
static_assert(kErrAccessDenied == ERROR_ACCESS_DENIED);

namespace {

DWORD WINAPI ServeJobs(LPVOID queue) {
  static_cast<JobQueue*>(queue)->Serve();
  return 0;
}

bool Spawn(JobQueue* queue) {
  const HANDLE thread = CreateThread(nullptr, 0, &ServeJobs, queue, 0, nullptr);
  if (thread == nullptr) return false;
  CloseHandle(thread);
  return true;
}

// The jobs beside the caller: never destroyed (their threads wait on them
// until the process ends). Console control events come on threads of
// their own: these take nothing else. Two requests on one handle of a
// file wait for each other in Windows (a handle opened without overlapped
// I/O); on two files, or on a file and a share's other one, they go side
// by side.
BesideLanes& Lanes() {
  static BesideLanes* const lanes = new BesideLanes(&Spawn);
  return *lanes;
}

// Full names from this length on take the long form: folders must leave
// room for an 8.3 file name below MAX_PATH.
constexpr size_t kLongName = MAX_PATH - 12;

// A name (UTF-8) as Windows' calls take it: UTF-16, in the long form when
// its full name is too long for the plain one. False for bytes that are no
// name (not UTF-8, a NUL, empty).
bool HostName(std::string_view name, std::wstring* wide) {
  if (!WideFromUtf8(name, wide) || wide->empty()) return false;
  if (wide->rfind(L"\\\\?\\", 0) == 0) return true;
  const DWORD need = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
  if (need < kLongName) return true;
  std::wstring full(need, L'\0');
  const DWORD n =
      GetFullPathNameW(wide->c_str(), need, full.data(), nullptr);
  if (n == 0 || n >= need) return true;
  full.resize(n);
  if (full.size() < kLongName) return true;
  if (full.rfind(L"\\\\.\\", 0) == 0) return true;  // a device
  if (full.rfind(L"\\\\", 0) == 0) {
    *wide = L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
  } else {
    *wide = L"\\\\?\\" + full;
  }
  return true;
}

class Win32File : public File {
 public:
  explicit Win32File(HANDLE h) : handle(h) {}
  HANDLE handle;
};

HANDLE Handle(File* f) { return static_cast<Win32File*>(f)->handle; }

// The code of the call that just failed, kept in the file too.
int LastError(File* f = nullptr) {
  const DWORD err = GetLastError();
  const int code = err == 0 ? kErrGeneralFailure : static_cast<int>(err);
  if (f != nullptr) f->host_error = code;
  return code;
}

// What other processes may do while the file is open, by share value: 0
// (the compatibility value) and 1 let them do nothing, 2 lets them read,
// 3 write, 4 both.
DWORD ShareFlags(int share) {
  switch (share) {
    case kShareValueDenyWrite:
      return FILE_SHARE_READ;
    case kShareValueDenyRead:
      return FILE_SHARE_WRITE;
    case kShareValueDenyNone:
      return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default:
      return 0;
  }
}

DWORD AccessFlags(int access) {
  switch (access) {
    case kAccessRead:
      return GENERIC_READ;
    case kAccessWrite:
      return GENERIC_WRITE;
    default:
      return GENERIC_READ | GENERIC_WRITE;
  }
}

OVERLAPPED At(int64_t offset) {
  OVERLAPPED ov{};
  ov.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
  ov.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return ov;
}

int OpenHandle(std::string_view name, DWORD access, DWORD share,
               DWORD disposition, File** out) {
  *out = nullptr;
  std::wstring wide;
  if (!HostName(name, &wide)) return kErrFileNotFound;
  const HANDLE h = CreateFileW(wide.c_str(), access, share, nullptr,
                               disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  *out = new Win32File(h);
  return kOk;
}

// A name for FindFirstFileW: without the separators it ends in (a folder
// named "C:\TEMP\" is searched for as "C:\TEMP"). False for a name with a
// wildcard, which would find other entries than itself.
bool SearchName(std::string_view name, std::wstring* wide) {
  if (name.find_first_of("*?") != std::string_view::npos) return false;
  while (name.size() > 1 && (name.back() == '\\' || name.back() == '/'))
    name.remove_suffix(1);
  return HostName(name, wide);
}

class Win32Vfs : public VfsWithLanes {
 public:
  Win32Vfs() : VfsWithLanes(&Lanes) {}

  // A file under another client's oplock (a file server's lease) whose
  // break is still in progress refuses the open with a sharing violation,
  // as a file another process holds does; the caller tries again.
  int Open(std::string_view name, int access, int share,
           File** out) override {
    if (access < kAccessRead || access > kAccessReadWrite) {
      *out = nullptr;
      return kErrAccessDenied;
    }
    return OpenHandle(name, AccessFlags(access), ShareFlags(share),
                      OPEN_EXISTING, out);
  }

  int Create(std::string_view name, File** out) override {
    return OpenHandle(name, GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS, out);
  }

  int CreateNew(std::string_view name, File** out) override {
    return OpenHandle(name, GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_NEW, out);
  }

  // A reparse point (a symbolic link, a junction) at the name is opened as
  // itself, not followed, and refused; so is anything that is no file on a
  // disk (a device, a pipe) and a folder.
  int OpenRegular(std::string_view name, int access, File** out,
                  EntryKind* kind) override {
    *out = nullptr;
    *kind = EntryKind::kNone;
    if (access < kAccessRead || access > kAccessReadWrite) return kErrAccessDenied;
    std::wstring wide;
    if (!HostName(name, &wide)) return kErrFileNotFound;
    const HANDLE h = CreateFileW(
        wide.c_str(), AccessFlags(access), FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastError();
    BY_HANDLE_FILE_INFORMATION info{};
    const bool told = GetFileInformationByHandle(h, &info) != 0;
    const int code = told ? kOk : LastError();
    if (!told) {
      CloseHandle(h);
      return code;
    }
    *kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::kDirectory
            : (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) ||
                    GetFileType(h) != FILE_TYPE_DISK
                ? EntryKind::kOther
                : EntryKind::kFile;
    if (*kind != EntryKind::kFile) {
      CloseHandle(h);
      return kErrAccessDenied;
    }
    *out = new Win32File(h);
    return kOk;
  }

  // The final name of the handle ("\\?\C:\..." or "\\?\UNC\server\..."),
  // given in its plain form; the long form comes back where a call needs it.
  int RealName(File* f, std::string* out) override {
    out->clear();
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n = GetFinalPathNameByHandleW(Handle(f), buf.data(),
                                                static_cast<DWORD>(buf.size()),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
      if (n == 0) return LastError(f);
      if (n < buf.size()) {
        buf.resize(n);
        break;
      }
      buf.resize(n + 1);
    }
    if (buf.rfind(L"\\\\?\\UNC\\", 0) == 0)
      buf = L"\\\\" + buf.substr(8);
    else if (buf.rfind(L"\\\\?\\", 0) == 0)
      buf = buf.substr(4);
    *out = Utf8FromWide(buf);
    return out->empty() ? kErrGeneralFailure : kOk;
  }

  int Links(File* f, int64_t* links) override {
    *links = 1;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(Handle(f), &info)) return LastError(f);
    *links = static_cast<int64_t>(info.nNumberOfLinks);
    return kOk;
  }

  // In the long form where the full name needs it, as every other call.
  int Remove(std::string_view name) override {
    std::wstring wide;
    if (!HostName(name, &wide)) return kErrFileNotFound;
    return DeleteFileW(wide.c_str()) ? kOk : LastError();
  }

  int Close(File* f) override {
    if (f == nullptr) return kErrInvalidHandle;
    const int code = CloseHandle(Handle(f)) ? kOk : LastError();
    delete f;
    return code;
  }

  int Read(File* f, int64_t offset, void* buf, int32_t len,
           int32_t* done) override {
    *done = 0;
    if (len < 0) return kErrGeneralFailure;
    OVERLAPPED ov = At(offset);
    DWORD got = 0;
    if (!ReadFile(Handle(f), buf, static_cast<DWORD>(len), &got, &ov)) {
      // Reading from the end of the file on is no fault: nothing is there.
      if (GetLastError() != ERROR_HANDLE_EOF) return LastError(f);
      got = 0;
    }
    *done = static_cast<int32_t>(got);
    return kOk;
  }

  int Write(File* f, int64_t offset, const void* buf, int32_t len,
            int32_t* done) override {
    *done = 0;
    if (len < 0) return kErrGeneralFailure;
    OVERLAPPED ov = At(offset);
    DWORD put = 0;
    if (!WriteFile(Handle(f), buf, static_cast<DWORD>(len), &put, &ov))
      return LastError(f);
    *done = static_cast<int32_t>(put);
    return kOk;
  }

  int Length(File* f, int64_t* len) override {
    *len = 0;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(Handle(f), &size)) return LastError(f);
    *len = size.QuadPart;
    return kOk;
  }

  int Truncate(File* f, int64_t len) override {
    LARGE_INTEGER at;
    at.QuadPart = len;
    if (!SetFilePointerEx(Handle(f), at, nullptr, FILE_BEGIN) ||
        !SetEndOfFile(Handle(f)))
      return LastError(f);
    return kOk;
  }

  int Sync(File* f) override {
    return FlushFileBuffers(Handle(f)) ? kOk : LastError(f);
  }

  // The handle was opened without FILE_SHARE_DELETE: while it is open, no
  // other process can delete the file, move it away or rename another
  // file over its name. The name leads to the open file for as long as it
  // is open.
  int Identify(File*, std::string_view, AtName* at) override {
    *at = AtName::kThisFile;
    return kOk;
  }

  // An exclusive lock that fails at once while another open of the file
  // holds an overlapping one. An unlock must name a range exactly as it
  // was locked: Windows neither splits nor joins locked ranges. A length
  // of 0 locks nothing.
  int Lock(File* f, uint32_t offset, uint32_t length, bool lock) override {
    if (length == 0) return kOk;
    OVERLAPPED ov = At(offset);
    const BOOL ok =
        lock ? LockFileEx(Handle(f),
                          LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                          0, length, 0, &ov)
             : UnlockFileEx(Handle(f), 0, length, 0, &ov);
    if (ok) return kOk;
    const int code = LastError(f);
    return code == ERROR_IO_PENDING ? kErrLockViolation : code;
  }

  int Stat(std::string_view name, EntryKind* kind) override {
    *kind = EntryKind::kNone;
    std::wstring wide;
    if (!SearchName(name, &wide)) return kErrFileNotFound;
    DWORD attributes = 0;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(wide.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      FindClose(search);
      attributes = found.dwFileAttributes;
    } else {
      // A drive's root ("C:\") is no entry of a folder: the search does
      // not find it, but it is there.
      const int code = LastError();
      attributes = GetFileAttributesW((wide + L"\\").c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES ||
          wide.size() != 2 || wide[1] != L':')
        return code;
    }
    *kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::kDirectory
            : (attributes & FILE_ATTRIBUTE_DEVICE)  ? EntryKind::kOther
                                                    : EntryKind::kFile;
    return kOk;
  }

  int CurrentDir(std::string* out) override {
    out->clear();
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n =
          GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
      if (n == 0) return LastError();
      if (n < buf.size()) {
        buf.resize(n);
        break;
      }
      buf.resize(n);
    }
    *out = Utf8FromWide(buf);
    return kOk;
  }
};

}  // namespace

Vfs& HostVfs() {
  static Win32Vfs vfs;
  return vfs;
}

}  // namespace platform
