#include "dialogs/waitwin.h"

// Until the window library draws it, a wait window cannot be shown: callers
// go on without one.

bool WaitWindow::InitAt(uint8_t, uint8_t, const ShortStr&, const ShortStr&,
                        int32_t) {
  return false;
}

bool WaitWindow::Init(const ShortStr& title, const ShortStr& message,
                      int32_t t) {
  return InitAt(20, 9, title, message.Empty() ? ShortStr("Czekaj ...") : message, t);
}

void WaitWindow::Step(int32_t) {}
void WaitWindow::ResetBar() {}
void WaitWindow::Done() {}

std::unique_ptr<WaitWindow> NewWaitWindow(const ShortStr& title,
                                          const ShortStr& message,
                                          int32_t total) {
  auto w = std::make_unique<WaitWindow>();
  if (!w->Init(title, message, total)) return nullptr;
  return w;
}
