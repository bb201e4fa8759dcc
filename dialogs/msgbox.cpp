#include "dialogs/msgbox.h"

#include "platform/platform.h"

namespace {

// Without a console that a person sees, nobody can answer: the box cannot
// be shown and the answer is CmdCancel at once.
uint16_t ShowBox(uint8_t, uint8_t, uint8_t, uint8_t, const ShortStr&,
                 uint16_t) {
  return CmdCancel;
}

MessageBoxHandler g_handler = &ShowBox;

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  MessageBoxHandler prev = g_handler;
  g_handler = handler ? handler : &ShowBox;
  return prev;
}

uint16_t MessageBoxAt(uint8_t x, uint8_t y, uint8_t w, uint8_t h,
                      const ShortStr& text, uint16_t flags) {
  return g_handler(x, y, w, h, text, flags);
}

uint16_t MessageBox(const ShortStr& text, uint16_t flags) {
  return MessageBoxAt(20, 8, 40, 10, text, flags);
}

void ErrorBox(const ShortStr& text) {
  MessageBox(text, BoxButtonOK | BoxError);
}
