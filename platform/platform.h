// The one seam between recdrop and the host: console cells and cursor, key
// and mouse queues, files and byte-range locks, environment, clock, pauses,
// tones, standard output and the process. Nothing outside platform/ includes
// an operating-system header; everything goes through the functions below.
//
// Each service is an interface with one current instance. The real program
// installs the host's backends at start (InstallHostBackends); tests install
// the in-memory ones of tests/support/ or wrap the real ones.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exit_codes.h"

namespace platform {

// ---------------------------------------------------------------------------
// Error codes. The program speaks one numbering for file errors, whatever the
// host: 0 success, 2 file not found, 3 path not found, 5 access denied,
// 32 sharing violation, 33 lock violation, 103 file not open, 1224 a cut
// refused while another process maps the file. Backends map their own
// codes (errno, GetLastError) onto these.
enum ErrorCode : int {
  kOk = 0,
  kErrFileNotFound = 2,
  kErrPathNotFound = 3,
  kErrTooManyOpenFiles = 4,
  kErrAccessDenied = 5,
  kErrInvalidHandle = 6,
  kErrNotEnoughMemory = 8,
  kErrWriteProtect = 19,
  kErrWriteFault = 29,
  kErrReadFault = 30,
  kErrGeneralFailure = 31,
  kErrSharingViolation = 32,
  kErrLockViolation = 33,
  kErrFileExists = 80,
  kErrFileNotOpen = 103,
  kErrDiskFull = 112,
  // A file, or a place in one, beyond what the host or the caller allows
  // (a file-size limit of the process; more records than a count holds).
  kErrFileTooLarge = 223,
  kErrNameTooLong = 206,
  // Windows refuses to cut a file that another process holds mapped into
  // its memory (an antivirus or an indexing service does, for a moment,
  // right after a file was written).
  kErrUserMappedFile = 1224,
};

// Whether a failure may go away by itself in a moment: another process
// holds the file, a range of it or a mapping of it, for now. Such a cut or
// flush is worth trying again; any other failure is not.
constexpr bool IsPassingFailure(int code) {
  return code == kErrSharingViolation || code == kErrLockViolation ||
         code == kErrUserMappedFile;
}

// ---------------------------------------------------------------------------
// Console.

// A screen cell: code page 852 character, then its attribute (bits 0-3
// foreground, 4-7 background, 16-colour text palette).
struct Cell {
  uint8_t ch;
  uint8_t attr;
  bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 2);

// Cursor shape code: start line * 256 + end line of a character cell;
// kCursorHidden stands for an invisible cursor.
constexpr uint16_t kCursorHidden = 0x2000;

// A key from the keyboard queue: key word (scan code * 256 + character) and
// the shift-state byte (0x03 Shift, 0x04 Ctrl, 0x08 Alt, 0x10 Scroll Lock on,
// 0x20 Num Lock on, 0x40 Caps Lock on).
struct KeyEntry {
  uint16_t word;
  uint8_t shift;
};

// A mouse entry: 0-based position and button bits (1 left, 2 right,
// 4 middle); an entry with buttons 0 is a release or a move.
struct MouseEntry {
  int col;
  int row;
  uint16_t buttons;
};

// How often a question asked as text looks for its key, in milliseconds.
constexpr int kAnswerPollMs = 50;

// Where the console text shows, seen from the terminal a person reads:
// on it (standard output is that terminal), perhaps on it (a pipe, which
// mostly ends there, through tee or a pager), or elsewhere (a file).
enum class LinesSeen { kElsewhere, kPerhaps, kHere };

class Console {
 public:
  virtual ~Console() = default;

  // True when a person sees this console and can answer on it (a real
  // terminal or a scripted test console). False for the stand-in used when
  // standard output is not a terminal: then no window can be shown and
  // console text goes out as plain lines (WritePlain).
  virtual bool IsDisplay() const = 0;

  // Size of the screen, read once.
  virtual int Cols() const = 0;
  virtual int Rows() const = 0;

  // The cells the console shows at start, Cols()*Rows(), row by row.
  virtual void ReadCells(Cell* out) = 0;

  // Shows count cells of the screen, starting at linear cell offset
  // (row * Cols() + col, 0-based), taken from cells[0..count). One call is
  // one push: a backend sends it to the device in one write.
  virtual void PushCells(int offset, int count, const Cell* cells) = 0;
  // PushCells with a flag per cell (own[0..count)): nonzero where the cell
  // is the console's own (its lines, and the cells given back to them when
  // a window closed), zero where a window drew it. A console that shows its
  // own cells in colours of their own (a terminal: 0x07 as the terminal's
  // default colours, every window cell in the colour it names) tells them
  // apart by it. The one written here pushes the cells alone.
  virtual void PushCellsMarked(int offset, int count, const Cell* cells,
                               const uint8_t* own);

  // Console text scrolled the screen: the whole screen of the console (all
  // of its columns and rows, not a part of it) moved up by rows rows. The
  // rows rows at the top left it, oldest first; a console that keeps a
  // scroll-back keeps them there, above the screen, as console output does.
  // Every other row now stands rows rows higher, and the rows that came in
  // at the bottom are blank. rows may be larger than Rows(): then every row
  // left.
  //
  // The screen layer calls it only when its output region is its whole
  // screen, once per console-text write (or per screenful of it), after it
  // moved its own cells and BEFORE the PushCells that shows the moved
  // screen. The console moves what it shows (and what it holds of it) at
  // once; that push then only has to draw what differs from the moved
  // screen: the new bottom lines. Nothing else ever moves the screen: a
  // push on its own, whatever it looks like, never scrolls.
  virtual void ScrollUp(int rows) = 0;

  // The console lines as they stand under the windows: cols * rows cells
  // row by row from the top-left (the screen layer's screen, which may be
  // smaller than the console), and the cursor of the console text, given
  // when the first window opens; nullptr when the last one has gone. On a
  // way out that the program does not see through (a signal that ends it, a
  // hang-up, a fatal error), a console that can shows these lines again
  // before it hands the screen back, with the cursor at the start of the
  // line after them, so that no window stays behind. A terminal used as a
  // line tool shows the windows on its alternate screen from the first
  // call to the second, and goes back to its own screen (where the lines
  // are) on every way out. The one written here does nothing.
  virtual void SetLinesUnderWindows(const Cell* cells, int cols, int rows,
                                    int cursor_col, int cursor_row);

  // Text cursor, 0-based absolute position. A console may hold cursor
  // changes back until the next PushCells, Bell or look at the key or mouse
  // queue, to show them in one go with the cells; the screen layer gives the
  // cursor an operation ends with just before the push of its cells.
  virtual void SetCursorPos(int col, int row) = 0;
  virtual void GetCursorPos(int* col, int* row) const = 0;
  // Cursor shape code (see kCursorHidden).
  virtual void SetCursorShape(uint16_t code) = 0;
  virtual uint16_t GetCursorShape() const = 0;

  // The system's warning sound (the bell character of console text).
  virtual void Bell() = 0;

  // Whether console text also reaches this console as text, through
  // WritePlain, beside the screen layer's cells: a console whose lines go
  // out as a stream (standard output is not a display; a terminal used as a
  // line tool) while windows, where they can be shown, still find the
  // lines under them in the cells. A console that shows the cells
  // themselves as its lines takes no text.
  virtual bool TakesLines() const { return !IsDisplay(); }

  // Console text as a stream of UTF-8 bytes, for a console that takes lines
  // (TakesLines): written as they are to where the lines go (standard
  // output). Any other console ignores it.
  virtual void WritePlain(std::string_view utf8) = 0;

  // What a console that is not a display tells a person in place of a
  // window it cannot show: UTF-8 lines, each ending in "\n", written as
  // they are to standard error, apart from the console text. A display
  // shows its windows and ignores it.
  virtual void WriteReport(std::string_view utf8) { (void)utf8; }

  // True once plain text (WritePlain) could not be written whole.
  virtual bool OutputFailed() const { return false; }

  // Whether a person can answer on this console where it cannot show a
  // window: a terminal that cannot put the cursor at a cell, or one too
  // small for the window, still takes keys. Then a question is asked as
  // text (AskAsText) and what a window would say is written as text
  // (WriteAside). False for a console nobody can type on, and for one that
  // shows every window (the one written here).
  virtual bool AsksAsText() const { return false; }

  // A line of the program's own for standard error, UTF-8 ending in "\n",
  // whatever the console: the reason a run was refused, written after
  // everything the console has written so far (a line of console text that
  // is still open is ended first where both show in one place). The one
  // written here writes it as it is with WriteStandardText.
  virtual void WriteErrorLine(std::string_view utf8);

  // Text for the person at the terminal in place of a window: UTF-8 lines
  // written on the terminal, apart from the console text. They start on a
  // line of their own, never after an open line of console text; where the
  // console text shows on that terminal, its open line is written again
  // after them, so that what follows on it stands after its beginning.
  // Text that does not end in "\n" leaves its line open for the next
  // (a question, then its answer). The one written here passes it to
  // WriteReport.
  virtual void WriteAside(std::string_view utf8) { WriteReport(utf8); }

  // A question as text: throws away what was typed so far, writes the
  // prompt as WriteAside does (its last line left open for the answer) and
  // waits for one key, however long that takes. An empty prompt waits for
  // the next key of the question asked last (one that did not answer it),
  // nothing thrown away. False when no key can come (the terminal's input
  // has ended). The one written here is false at once on a console that
  // does not ask as text; on one that does, it looks at the key queue
  // every kAnswerPollMs of the installed clock.
  virtual bool AskAsText(std::string_view prompt, KeyEntry* key);

  // Keyboard queue, read without waiting.
  virtual bool KeyWaiting() = 0;
  virtual bool PollKey(KeyEntry* out) = 0;

  // Throws away every key and mouse entry typed so far, also one the
  // console is still telling from the start of a longer one (a lone Esc
  // that a key sequence might follow). What is typed afterwards comes as
  // usual. The one written here empties both queues.
  virtual void DiscardInput();

  // Mouse: number of buttons (0 when there is no mouse), the queue of
  // entries, and the pointer.
  virtual int MouseButtons() = 0;
  virtual bool PollMouse(MouseEntry* out) = 0;
  virtual void ShowPointer() = 0;
  virtual void HidePointer() = 0;
  // Refreshes the pointer position (0-based); may leave it unchanged.
  virtual void ReadPointer(int* col, int* row) = 0;
  virtual void SetPointer(int col, int row) = 0;
};

// ---------------------------------------------------------------------------
// Files.
//
// Names. Every name that crosses this seam -- file and folder names given
// to Vfs, the current directory, environment values, the command line and
// the program's own file name -- is UTF-8, on every host. A backend turns
// it into the host's own form at its edge and back (Linux: the bytes as
// they are; Windows: UTF-16), so that a name typed on the command line
// reaches the file system exactly as typed and an existing file always
// opens under its own name. Above the seam texts are code page 852; a name
// is shown with HostToCp852, which makes '?' of what the code page lacks.

// Access values of an open (the low two bits of a record file's open mode).
enum Access : int { kAccessRead = 0, kAccessWrite = 1, kAccessReadWrite = 2 };
// Share values (the high four bits of the open mode, shifted down): what
// other opens of the file may do while this one lasts. On a host with
// share modes (Windows) 0, the compatibility value, shares nothing, as 1
// does; 2 lets others read, 3 lets them write, 4 lets them do both. A host
// without share modes (Linux) accepts every value and lets others do
// everything; there the byte-range locks are the only coordination.
enum ShareValue : int {
  kShareValueCompat = 0,
  kShareValueExclusive = 1,
  kShareValueDenyWrite = 2,
  kShareValueDenyRead = 3,
  kShareValueDenyNone = 4,
};

// An open file. Each backend derives its own from this base; the base
// keeps the host's own code (errno, GetLastError) of the last call on the
// file that failed, for a message that wants to name it.
class File {
 public:
  virtual ~File() = default;
  // 0 while no call has failed; a job beside the caller may set it too.
  std::atomic<int> host_error{0};
};

enum class EntryKind { kNone, kFile, kDirectory, kOther };

// What a name leads to now, against an open file.
enum class AtName {
  kThisFile,     // the open file itself
  kAnotherFile,  // an entry that is not the open file (one renamed over it)
  kNothing,      // no entry: the file was deleted or moved away
};

// The lanes of jobs beside the caller (Vfs::Beside).
constexpr int kBesideLanes = 3;

class Vfs {
 public:
  virtual ~Vfs() = default;
  // Opens an existing file; never creates one. Returns an error code.
  virtual int Open(std::string_view name, int access, int share,
                   File** out) = 0;
  // Creates a file for reading and writing (an existing one is emptied).
  virtual int Create(std::string_view name, File** out) = 0;
  // Creates a new file for reading and writing; kErrFileExists when there
  // is one at the name already, which is left as it is. A host makes the
  // check and the making one step; this one is for file systems of tests.
  virtual int CreateNew(std::string_view name, File** out) {
    EntryKind kind = EntryKind::kNone;
    *out = nullptr;
    const int code = Stat(name, &kind);
    if (code == kOk && kind != EntryKind::kNone) return kErrFileExists;
    return Create(name, out);
  }
  // Opens an existing file that must be a regular one (access as Open,
  // shared with everyone), without following a link at the last part of
  // its name and without waiting for anything there (a FIFO, a device):
  // for a file of the program's own, which an unexpected entry at its name
  // must not redirect. Anything but a regular file is refused with
  // kErrAccessDenied, its kind in *kind (kOther for a link, a FIFO, a
  // device; kDirectory); 2 when nothing is there. This one is for file
  // systems of tests: a Stat, then an Open.
  virtual int OpenRegular(std::string_view name, int access, File** out,
                          EntryKind* kind);
  // The full name of an open file as the host has it, with every link on
  // the way resolved: the same whichever path led to the file. An error
  // code when the host cannot tell (then the name it was opened by is the
  // best there is).
  virtual int RealName(File* f, std::string* out) {
    (void)f;
    out->clear();
    return kErrGeneralFailure;
  }
  // Gives the new file f the access rights of the file `like` (the same
  // people may read and write it); where the host keeps rights by folder,
  // f has its folder's already, and nothing is done.
  virtual int SameAccessAs(File* like, File* f) {
    (void)like;
    (void)f;
    return kOk;
  }
  // How many names (hard links) an open file has; 1 where the host does
  // not tell.
  virtual int Links(File* f, int64_t* links) {
    (void)f;
    *links = 1;
    return kOk;
  }
  // Removes a file that is not open here. Returns an error code (2 when
  // there is none).
  virtual int Remove(std::string_view name) = 0;
  virtual int Close(File* f) = 0;
  // Reads or writes len bytes at offset in one request (a short read at the
  // end of the file is not an error: *done tells what was moved).
  virtual int Read(File* f, int64_t offset, void* buf, int32_t len,
                   int32_t* done) = 0;
  virtual int Write(File* f, int64_t offset, const void* buf, int32_t len,
                    int32_t* done) = 0;
  virtual int Length(File* f, int64_t* len) = 0;
  // Sets the end of the file at len.
  virtual int Truncate(File* f, int64_t len) = 0;
  // Writes the file's data written so far, and its length, to the disk,
  // and returns once the disk holds them; a failure means they may not
  // all be there.
  virtual int Sync(File* f) = 0;
  // Whether the name still leads to the open file f (another process may
  // have deleted the file or renamed another over its name since it was
  // opened). Returns an error code when that cannot be told.
  virtual int Identify(File* f, std::string_view name, AtName* at) = 0;
  // Non-blocking exclusive byte-range lock or unlock: 0 granted,
  // kErrLockViolation while another open of the file holds an overlapping
  // lock. An unlock names exactly a range that was locked: Windows can
  // neither split a locked range nor unlock two at once. A length of 0
  // locks nothing.
  virtual int Lock(File* f, uint32_t offset, uint32_t length, bool lock) = 0;
  // Directory search for one name: what kind of entry it is. Returns an
  // error code (0 found; 2 or 3 when nothing is there: 3 for a missing
  // folder only where the host tells it in the same request). A name with
  // a wildcard ('*', '?') finds nothing.
  virtual int Stat(std::string_view name, EntryKind* kind) = 0;
  // Current directory, full name.
  virtual int CurrentDir(std::string* out) = 0;
  // Hands over a job of requests on open files to run beside the caller,
  // in one of kBesideLanes lanes: after every job handed over to that lane
  // before it, one at a time, on a thread of the host's own on which no
  // signal is taken. The lanes run side by side, and beside the caller
  // (whose requests and the jobs' reach the file system at once: a share
  // answers them in the time of one). A job may hand over jobs to a lane
  // after its own, not to its own or one before it. A file system that is
  // not to see two callers at once, as this default, runs the job at once,
  // in the caller.
  virtual void Beside(int lane, std::function<void()> job) {
    (void)lane;
    job();
  }
  // Returns once every job handed over so far, in every lane, has ended.
  virtual void AwaitBeside() {}
};

// ---------------------------------------------------------------------------
// Environment, time, sound, process.

class Environment {
 public:
  virtual ~Environment() = default;
  // The value of the first variable whose name matches, ignoring the case of
  // ASCII letters; false when there is none.
  virtual bool Get(std::string_view name, std::string* value) = 0;
  // Who runs the program, and the computer it runs on, as the host names
  // them (UTF-8); empty where it cannot tell.
  virtual std::string UserName() { return {}; }
  virtual std::string StationName() { return {}; }
};

struct LocalTime {
  int year, month, day;     // 1-based month and day
  int hour, minute, second;
  int weekday;              // 0 Sunday .. 6 Saturday
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic milliseconds.
  virtual int64_t NowMs() = 0;
  virtual void Sleep(int ms) = 0;
  virtual LocalTime Local() = 0;
  // The time of day on the calendar: microseconds since 1970-01-01 00:00
  // UTC.
  virtual int64_t UtcMicros() { return 0; }
  // A tone of a frequency for a length; returns when it has ended. A host
  // without a speaker just waits for the length.
  virtual void Tone(int hz, int ms) = 0;
};

// ---------------------------------------------------------------------------
// Current instances.

// The seam's process-wide state in one value: the current instances, the
// routine that hands the console back (host.h) and the interrupt holds.
// A test saves it, changes what it needs and puts it back whole.
struct PlatformState {
  Console* console = nullptr;
  Vfs* vfs = nullptr;
  Environment* environment = nullptr;
  Clock* clock = nullptr;
  void (*console_return)() = nullptr;
  // Interrupt holds: how many live, whether a KeepInterruptsHeld lives,
  // and whether it keeps a hold that has ended.
  int interrupt_holds = 0;
  bool keep_held = false;
  bool kept = false;
};

PlatformState& CurrentPlatformState();
// The state at start: nothing installed, nothing held. The host's own
// signal mask is not touched.
void ResetPlatformState();

Console& CurrentConsole();
Vfs& CurrentVfs();
Environment& CurrentEnvironment();
Clock& CurrentClock();

// Install an instance; returns the previous one. Not owned.
Console* SetConsole(Console* c);
Vfs* SetVfs(Vfs* v);
Environment* SetEnvironment(Environment* e);
Clock* SetClock(Clock* c);

// Shorthands.
inline void Sleep(int ms) { CurrentClock().Sleep(ms); }
inline int64_t NowMs() { return CurrentClock().NowMs(); }

// Host backends: files, environment, clock; and the console: the terminal
// or the Windows console when standard output is one (and keys can be read
// from it), else the plain stand-in, whose lines go to standard output
// (UTF-8 on Linux; code page 852 with CR LF line ends on Windows).
void InstallHostBackends();

// Lines written before any console is installed (the answers of --help and
// --version, which leave the user's screen as it is): code page 852 lines
// ending in "\n", sent at once as the host's plain lines go (UTF-8 on
// Linux; on Windows UTF-16 to a console, code page 852 with CR LF line ends
// to a file or a pipe). WriteStandardStream is the host's part: false when
// not all of it could be written.
enum class StandardStream { kOutput, kError };
bool WriteStandardStream(StandardStream stream, std::string_view cp852);
// The same for UTF-8 text, a host text among it (a name as typed): bytes
// as they are on Linux; on Windows UTF-16 to a console, code page 852 with
// CR LF line ends to a file or a pipe.
bool WriteStandardText(StandardStream stream, std::string_view utf8);
// The lines on standard output; the exit code: kExitDone, or
// kExitOutputLost when they could not be written whole, which is then said
// on standard error as FinishConsoleOutput says it.
int WriteLinesAtOnce(std::string_view cp852);

// The command line, argument 0 first, as UTF-8. The Linux host gives argv as
// it came; Windows reads the command line the program was started with
// (UTF-16), of which argv may have lost characters.
std::vector<std::string> CommandLine(int argc, char** argv);

// File-name facts of the host: the separator of folder names that the host
// writes ('/'; '\' on Windows), whether a character separates folder names
// (Windows takes '/' too), and the length of the longest root of a full
// name ("/"; "C:" on Windows).
char PathSeparator();
bool IsPathSeparator(char c);
int LongestRootLength();

// The size of a page of memory on the host: the alignment of a buffer that
// a transfer without the system's cache takes as it is.
int MemoryPageSize();

// The size of the large pages the host maps a buffer with when asked
// (AdviseLargePages), with no right of its own needed; 0 where it has
// none. A buffer of many megabytes mapped so is touched in a few faults
// instead of one per page.
size_t LargePageSize();

// Asks the host to map the pages of [data, data + bytes) as large pages
// where it can; a hint only: nothing changes where it cannot.
void AdviseLargePages(void* data, size_t bytes);

// Whether two names are the same when the case of ASCII letters is ignored
// (the rule of environment look-ups).
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// A host text (a command-line argument, a file name as given: UTF-8, see
// Files) as code page 852; a character the code page lacks becomes '?'.
std::string HostToCp852(std::string_view host);

// The longest beginning of a host text that shows as at most max_chars
// characters of code page 852 and takes at most max_bytes bytes, never
// ending inside a character: for keeping a host name (which must stay as
// the host gives it) within a length that counts the program's characters.
std::string_view HostTextPrefix(std::string_view host, int max_chars,
                                int max_bytes);

// The program's own full file name as the host knows it (the kernel's
// link on Linux, GetModuleFileNameW on Windows), the same however the
// program was started; argument 0 only when the host cannot tell.
std::string ProgramFileName(const char* argv0);

// While one lives, the signals that would end or stop the process wait
// and take effect when the last one goes: for work on a file that must not
// be cut in half. On Linux every such signal that can be caught (Ctrl+C,
// Ctrl+\, Ctrl+Z, a hang-up, a request to terminate, the user, timer and
// real-time signals, a closed pipe, the CPU and file size limits, ...); on
// Windows Ctrl+C, Ctrl+Break and the closing of the console window. Holds
// nest.
class InterruptHold {
 public:
  InterruptHold();
  ~InterruptHold();
  InterruptHold(const InterruptHold&) = delete;
  InterruptHold& operator=(const InterruptHold&) = delete;
};

// While one lives, a hold that ends keeps the signals waiting until this
// one goes: what belongs to the held work (the result line of a removal)
// is still done before they take effect. It holds nothing by itself, so
// a dialog before the work can still be ended. One at a time.
class KeepInterruptsHeld {
 public:
  KeepInterruptsHeld();
  ~KeepInterruptsHeld();
  KeepInterruptsHeld(const KeepInterruptsHeld&) = delete;
  KeepInterruptsHeld& operator=(const KeepInterruptsHeld&) = delete;
};

// The end of console output, once per run: when the current console's text
// could not be written, says so on its report stream and returns
// kExitOutputLost in place of a code of 0; any other code is kept (it tells
// more).
int FinishConsoleOutput(int code);

// Ends the process with a code after the backends have put the console back
// and FinishConsoleOutput has had its say.
[[noreturn]] void Exit(int code);

// Prints a message to standard error and ends with kExitFatal (for an
// allocation that cannot be satisfied and other faults the program cannot go
// on from).
[[noreturn]] void Fatal(std::string_view message);

}  // namespace platform
