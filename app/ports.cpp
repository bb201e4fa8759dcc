#include "app/ports.h"

#include <algorithm>
#include <memory>
#include <string>

#include "app/words.h"
#include "dialogs/msgbox.h"
#include "dialogs/waitwin.h"
#include "dialogs/words.h"
#include "platform/cp852.h"
#include "platform/pc_keys.h"
#include "platform/platform.h"
#include "recfile/recfile.h"
#include "screen/screen.h"

namespace {

// The question of a lock wait: an information box with "Tak" and "Nie".
constexpr uint16_t kQuestionFlags = BoxInformation | BoxButtonYes | BoxButtonNo;
// The reports: ErrorBox's flags.
constexpr uint16_t kErrorFlags = BoxError | BoxButtonOK;

// The widest titles: on the standard box's frame and on the wait window's.
constexpr int kBoxTitleWidth = 38;
constexpr int kWaitTitleWidth = 37;

// How often progress as a line is written again.
constexpr int64_t kLineProgressMs = 500;

// What the run asks about (AskAbout).
struct Subject {
  std::string file;     // as given
  std::string records;  // code page 852
};

// The lock waits of --czekaj: the minutes, and the wait under way from
// its first question to its end (the port's DrainKeyboard, which the
// engine calls once a wait is over, the lock had or not).
class LockPatience {
 public:
  void SetMinutes(int minutes) {
    minutes_ = minutes;
    End();
  }
  int Minutes() const { return minutes_; }
  // At a question of the wait: whether the lock is tried on without it.
  // The time runs from the first try, a series before the first question.
  bool WaitsOn() {
    if (minutes_ <= 0 || over_) return false;
    const int64_t now = platform::NowMs();
    if (!started_) {
      started_ = true;
      start_ms_ = now - int64_t{NetRetryCount - 1} * NetRetryPause;
    }
    if (now - start_ms_ >= TotalMs()) over_ = true;
    return !over_;
  }
  void GiveUp() { over_ = true; }
  void End() { started_ = over_ = said_ = false; }
  int64_t TotalMs() const { return int64_t{minutes_} * 60 * 1000; }
  int64_t ElapsedMs() const { return platform::NowMs() - start_ms_; }
  // Whether the line that says the wait was written; true from the
  // second call of a wait on.
  bool SaidOnce() {
    const bool said = said_;
    said_ = true;
    return said;
  }

 private:
  int minutes_ = 0;
  bool started_ = false, over_ = false, said_ = false;
  int64_t start_ms_ = 0;
};

// What the ports keep for the run, in one value (ResetPorts).
struct PortsState {
  Subject subject;
  LockPatience patience;
  // The window of a lock wait of --czekaj while it lasts.
  std::unique_ptr<WaitWindow> waiting;
};
PortsState g_ports;
Subject& g_subject = g_ports.subject;
LockPatience& g_patience = g_ports.patience;
std::unique_ptr<WaitWindow>& g_waiting = g_ports.waiting;

void Report(const ShortStr& text, uint16_t flags) {
  platform::CurrentConsole().WriteReport(UnshownBoxReport(text, flags));
}

// Whether Esc (or Ctrl+Q, which the dialogs take for it) was typed; every
// key typed is taken.
bool EscTyped() {
  bool esc = false;
  platform::KeyEntry key{};
  while (TakeKey(key))
    esc = esc || key.word == platform::kKeyEsc || key.word == platform::kKeyCtrlQ;
  return esc;
}

// At a question of a lock wait: whether --czekaj's time goes on. Esc ends
// it.
bool WaitsOn() {
  if (!g_patience.WaitsOn()) return false;
  if (!EscTyped()) return true;
  g_patience.GiveUp();
  return false;
}

// The subject, then words::kWaitingLine with the minutes, code page 852,
// with how to stop waiting where Esc can be typed.
std::string WaitingLine(bool esc) {
  std::string line = SubjectTitle(255);
  if (!line.empty()) line = line.substr(1, line.size() - 2) + ": ";
  line.append(words::kWaitingLine)
      .append(std::to_string(g_patience.Minutes()))
      .append(words::kWaitingMinutes);
  if (esc) line += words::kWaitingEsc;
  return line;
}

// The question with the subject as its title, unless it brings its own.
ShortStr WithTitle(const ShortStr& question, int width) {
  const std::string title = SubjectTitle(width);
  if (title.empty() || question.Find('\x07') >= 0) return question;
  return ShortStr(title + '\x07' + std::string(question.View()));
}

// The answer a key gives to the question asked as text.
enum class Answer { kNone, kYes, kNo };
Answer AnswerOf(const platform::KeyEntry& key) {
  switch (static_cast<char>(key.word & 0xFF)) {
    case 't':
    case 'T':
    case '\r':  // Enter, the keypad's too
      return Answer::kYes;
    case 'n':
    case 'N':
    case '\x1B':  // Esc
    case '\x11':  // Ctrl+Q
    case '\x04':  // Ctrl+D
      return Answer::kNo;
    default:
      return Answer::kNone;
  }
}

// Where no box can be drawn but a person can type: the text in its place.
bool InPlaceOfTheBox() {
  platform::Console& con = platform::CurrentConsole();
  return con.AsksAsText() && !(con.IsDisplay() && MessageBoxFits());
}

// The wait window as a progress window; closed when it goes.
class WaitProgress : public Progress {
 public:
  explicit WaitProgress(std::unique_ptr<WaitWindow> window)
      : window_(std::move(window)) {}
  void Step(int32_t d) override { window_->Step(d); }
  void ResetBar() override { window_->ResetBar(); }

 private:
  std::unique_ptr<WaitWindow> window_;
};

// Progress as a line of text beside the console lines: the message, the
// count and the time left, written again in place while it changes and
// ended once the window would close. Moves that end within the first half
// second write nothing.
class LineProgress : public Progress {
 public:
  LineProgress(std::string message, int32_t total)
      : message_(std::move(message)),
        total_(total > 0 ? total : 1),
        opened_(platform::NowMs()),
        written_at_(opened_) {}
  ~LineProgress() override {
    if (written_ > 0) Write(true);
  }
  void Step(int32_t d) override {
    position_ = static_cast<int32_t>(std::min<int64_t>(int64_t{position_} + d, total_));
    if (platform::NowMs() - written_at_ >= kLineProgressMs) Write(false);
  }
  void ResetBar() override { position_ = 0; }

 private:
  void Write(bool last) {
    const int64_t now = platform::NowMs();
    const int64_t left = EstimatedLeftMs(position_, total_, now - opened_);
    std::string line = message_ + " " + ProgressCount(position_, total_);
    if (left >= 0 && !last) line += ", " + TimeLeftText(left);
    // Within the terminal's line, so that the carriage return goes back
    // to its start; blanks over what a longer line before it left.
    const size_t width = static_cast<size_t>(std::max(platform::CurrentConsole().Cols() - 1, 1));
    if (line.size() > width) line.resize(width);
    const size_t shown = line.size();
    if (line.size() < written_) line.append(written_ - line.size(), ' ');
    std::string text = (written_ > 0 ? "\r" : "") + line;
    if (last) text += '\n';
    platform::CurrentConsole().WriteAside(platform::Cp852ToUtf8(text));
    written_ = shown;
    written_at_ = now;
  }

  std::string message_;
  int32_t total_;
  int32_t position_ = 0;
  int64_t opened_, written_at_;
  size_t written_ = 0;  // characters of the line written last; 0: none yet
};

}  // namespace

void ResetPorts() {
  g_waiting.reset();
  g_subject = Subject{};
  g_patience = LockPatience{};
}

void AskAbout(std::string_view file, std::string_view records) {
  g_subject.file = std::string(file);
  g_subject.records = std::string(records);
}

std::string RecordsAsked(const Plan& plan, int64_t i) {
  switch (plan.form) {
    case Form::kList:
      return std::string(words::kRecordsAsked) + std::to_string(plan.numbers[static_cast<size_t>(i)]);
    case Form::kRange:
      if (plan.from == plan.to) return std::string(words::kRecordsAsked) + std::to_string(plan.from);
      return std::string(words::kRecordsAsked) + std::to_string(plan.from) + "-" +
             std::to_string(plan.to);
    case Form::kTail:
      return std::string(words::kRecordsAsked) + std::to_string(plan.tail) +
             std::string(words::kRecordsAskedOn);
    default:
      return {};
  }
}

std::string SubjectTitle(int width) {
  if (g_subject.file.empty()) return {};
  std::string name = platform::HostToCp852(g_subject.file);
  const std::string records =
      g_subject.records.empty() ? "" : std::string(words::kSubjectApart) + g_subject.records;
  const int room = width - 2 - static_cast<int>(records.size());
  if (static_cast<int>(name.size()) > room) {
    constexpr std::string_view kCut = words::kNameCut;
    const size_t keep = static_cast<size_t>(std::max(room - static_cast<int>(kCut.size()), 1));
    std::string end = name.substr(name.size() - std::min(keep, name.size()));
    // From a folder's start where the end holds one.
    const auto at = std::find_if(end.begin(), end.end(), platform::IsPathSeparator);
    if (at != end.end() && at + 1 != end.end()) end.erase(end.begin(), at);
    name = std::string(kCut) + end;
  }
  std::string title = " " + name + records + " ";
  if (static_cast<int>(title.size()) > width) title.resize(static_cast<size_t>(std::max(width, 0)));
  return title;
}

void WaitForLocks(int minutes) { g_patience.SetMinutes(minutes); }

bool TextPort::AskToWait(const ShortStr& question) {
  platform::Console& con = platform::CurrentConsole();
  if (WaitsOn()) {
    if (!g_patience.SaidOnce())
      con.WriteAside(platform::Cp852ToUtf8(WaitingLine(con.IsDisplay())) + "\n");
    return true;
  }
  // The box's title and lines as the report of a box gives them (a box
  // without buttons: no note about the answer), the last line open for it.
  std::string prompt = UnshownBoxReport(WithTitle(question, kBoxTitleWidth), BoxInformation);
  if (!prompt.empty() && prompt.back() == '\n') prompt.pop_back();
  prompt += words::kAnswerKeys;
  platform::KeyEntry key{};
  bool open = con.AskAsText(prompt, &key);
  // A key that answers nothing: the next one, the question as it stands.
  while (open && AnswerOf(key) == Answer::kNone) open = con.AskAsText("", &key);
  const bool yes = open && AnswerOf(key) == Answer::kYes;
  // The answer as the buttons name it.
  con.WriteAside(std::string(yes ? words::kButtonYes : words::kButtonNo) + "\n");
  return yes;
}

void TextPort::ShowError(const ShortStr& report) {
  platform::CurrentConsole().WriteAside(UnshownBoxReport(report, kErrorFlags));
}

std::unique_ptr<Progress> TextPort::OpenProgress(const ShortStr&, const ShortStr& message,
                                                 int32_t total) {
  return std::make_unique<LineProgress>(std::string(message.View()), total);
}

void TextPort::DrainKeyboard() {
  g_patience.End();
  DiscardInput();
}

bool DialogPort::AskToWait(const ShortStr& question) {
  if (InPlaceOfTheBox()) return text_.AskToWait(question);
  if (WaitsOn()) {
    // The time of the wait in the bar, what is left of it under the bar.
    if (!g_waiting)
      g_waiting = NewWaitWindow(ShortStr(SubjectTitle(kWaitTitleWidth)),
                                ShortStr(words::kWaitingMessage),
                                static_cast<int32_t>(g_patience.TotalMs() / 1000));
    if (g_waiting) {
      const int64_t elapsed = g_patience.ElapsedMs();
      g_waiting->Show(static_cast<int32_t>(elapsed / 1000),
                      ShortStr(TimeLeftText(g_patience.TotalMs() - elapsed) +
                               std::string(words::kWaitingLeftEsc)));
    }
    return true;
  }
  g_waiting.reset();
  return MessageBox(WithTitle(question, kBoxTitleWidth), kQuestionFlags) == CmdYes;
}

void DialogPort::ShowError(const ShortStr& report) {
  if (InPlaceOfTheBox()) {
    text_.ShowError(report);
    return;
  }
  ErrorBox(report);
}

std::unique_ptr<Progress> DialogPort::OpenProgress(const ShortStr& title,
                                                   const ShortStr& message,
                                                   int32_t total) {
  if (InPlaceOfTheBox()) return text_.OpenProgress(title, message, total);
  const ShortStr named = title.Empty() ? ShortStr(SubjectTitle(kWaitTitleWidth)) : title;
  std::unique_ptr<WaitWindow> window = NewWaitWindow(named, message, total);
  if (!window) return nullptr;
  return std::make_unique<WaitProgress>(std::move(window));
}

void DialogPort::DrainKeyboard() {
  g_waiting.reset();
  g_patience.End();
  DiscardInput();
}

bool LinePort::AskToWait(const ShortStr& question) {
  if (g_patience.WaitsOn()) {
    if (!g_patience.SaidOnce())
      platform::CurrentConsole().WriteReport(platform::Cp852ToUtf8(WaitingLine(false)) + "\n");
    return true;
  }
  Report(WithTitle(question, kBoxTitleWidth), kQuestionFlags);
  return false;
}

void LinePort::ShowError(const ShortStr& report) { Report(report, kErrorFlags); }

std::unique_ptr<Progress> LinePort::OpenProgress(const ShortStr&, const ShortStr&,
                                                 int32_t) {
  return nullptr;
}

void LinePort::DrainKeyboard() { g_patience.End(); }

EnginePort& ConsolePort() {
  static DialogPort dialogs;
  static TextPort text;
  static LinePort lines;
  platform::Console& con = platform::CurrentConsole();
  if (con.IsDisplay()) return dialogs;
  if (con.AsksAsText()) return text;
  return lines;
}
