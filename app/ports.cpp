#include "app/ports.h"

#include <string>

#include "dialogs/msgbox.h"
#include "dialogs/waitwin.h"
#include "platform/platform.h"
#include "screen/screen.h"

namespace {

// The question of a lock wait: an information box with "Tak" and "Nie".
constexpr uint16_t kQuestionFlags = BoxInformation | BoxButtonYes | BoxButtonNo;
// The reports: ErrorBox's flags.
constexpr uint16_t kErrorFlags = BoxError | BoxButtonOK;

// The question as text: after its last line the keys that answer it, then
// the answer as the buttons name it.
constexpr std::string_view kAnswerKeys = " (T/N) ";
constexpr std::string_view kAnsweredYes = "Tak\n";
constexpr std::string_view kAnsweredNo = "Nie\n";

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

void Report(const ShortStr& text, uint16_t flags) {
  platform::CurrentConsole().WriteReport(UnshownBoxReport(text, flags));
}

// Whether a key says "Tak": its letter, in either case.
bool SaysYes(const platform::KeyEntry& key) {
  const char ch = static_cast<char>(key.word & 0xFF);
  return ch == 't' || ch == 'T';
}

// Where no box can be drawn but a person can type: the text in its place.
bool InPlaceOfTheBox() {
  platform::Console& con = platform::CurrentConsole();
  return con.AsksAsText() && !(con.IsDisplay() && MessageBoxFits());
}

}  // namespace

bool TextPort::AskToWait(const ShortStr& question) {
  platform::Console& con = platform::CurrentConsole();
  // The box's title and lines as the report of a box gives them (a box
  // without buttons: no note about the answer), the last line open for it.
  std::string prompt = UnshownBoxReport(question, BoxInformation);
  if (!prompt.empty() && prompt.back() == '\n') prompt.pop_back();
  prompt += kAnswerKeys;
  platform::KeyEntry key{};
  const bool yes = con.AskAsText(prompt, &key) && SaysYes(key);
  con.WriteAside(yes ? kAnsweredYes : kAnsweredNo);
  return yes;
}

void TextPort::ShowError(const ShortStr& report) {
  platform::CurrentConsole().WriteAside(UnshownBoxReport(report, kErrorFlags));
}

std::unique_ptr<Progress> TextPort::OpenProgress(const ShortStr&, const ShortStr&,
                                                 int32_t) {
  return nullptr;
}

void TextPort::DrainKeyboard() { DiscardInput(); }

bool DialogPort::AskToWait(const ShortStr& question) {
  if (InPlaceOfTheBox()) return text_.AskToWait(question);
  return MessageBox(question, kQuestionFlags) == CmdYes;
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
  std::unique_ptr<WaitWindow> window = NewWaitWindow(title, message, total);
  if (!window) return nullptr;
  return std::make_unique<WaitProgress>(std::move(window));
}

void DialogPort::DrainKeyboard() { DiscardInput(); }

bool LinePort::AskToWait(const ShortStr& question) {
  Report(question, kQuestionFlags);
  return false;
}

void LinePort::ShowError(const ShortStr& report) { Report(report, kErrorFlags); }

std::unique_ptr<Progress> LinePort::OpenProgress(const ShortStr&, const ShortStr&,
                                                 int32_t) {
  return nullptr;
}

EnginePort& ConsolePort() {
  static DialogPort dialogs;
  static TextPort text;
  static LinePort lines;
  platform::Console& con = platform::CurrentConsole();
  if (con.IsDisplay()) return dialogs;
  if (con.AsksAsText()) return text;
  return lines;
}
