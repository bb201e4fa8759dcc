#include "app/ports.h"

#include "dialogs/msgbox.h"
#include "dialogs/waitwin.h"
#include "platform/platform.h"
#include "screen/screen.h"

namespace {

// The question of a lock wait: an information box with "Tak" and "Nie".
constexpr uint16_t kQuestionFlags = BoxInformation | BoxButtonYes | BoxButtonNo;
// The reports: ErrorBox's flags.
constexpr uint16_t kErrorFlags = BoxError | BoxButtonOK;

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

}  // namespace

bool DialogPort::AskToWait(const ShortStr& question) {
  return MessageBox(question, kQuestionFlags) == CmdYes;
}

void DialogPort::ShowError(const ShortStr& report) { ErrorBox(report); }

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
  static LinePort lines;
  if (platform::CurrentConsole().IsDisplay()) return dialogs;
  return lines;
}
