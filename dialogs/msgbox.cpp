#include "dialogs/msgbox.h"

#include <memory>
#include <string>
#include <string_view>

#include "dialogs/controls/controls.h"
#include "dialogs/controls/modal.h"
#include "dialogs/events/events.h"
#include "dialogs/words.h"
#include "platform/cp852.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "screen/window/window.h"
#include "settings/colors.h"

namespace {

constexpr uint16_t kKindMask = 0x000F;
constexpr uint16_t kTimedBit = 0x0008;
constexpr int kTimedMs = 2500;

constexpr char kTitleEnd = '\x07';
constexpr char kLineEnd = '\x0D';
constexpr uint8_t kCentre = 0x03;
constexpr int kTitleMax = 78;

constexpr int kButtonWidth = 9;

// The standard box on an 80 x 25 screen.
constexpr int kStandardCol = 20;
constexpr int kStandardRow = 8;
constexpr int kStandardWidth = 40;
constexpr int kStandardHeight = 10;

struct BoxButton {
  uint16_t flag;
  std::string_view caption;
  uint16_t command;
};
// Left to right, whatever bits are set.
constexpr BoxButton kButtons[] = {
    {BoxButtonYes, words::kButtonYes, CmdYes},
    {BoxButtonNo, words::kButtonNo, CmdNo},
    {BoxButtonOK, words::kButtonOK, CmdOK},
    {BoxButtonCancel, words::kButtonCancel, CmdCancel},
};

// The title a kind brings; kinds without one have none.
ShortStr KindTitle(uint16_t kind) {
  switch (kind) {
    case BoxWarning:
      return words::kTitleWarning;
    case BoxError:
    case BoxTimedError:
      return words::kTitleError;
    case BoxInformation:
      return words::kTitleInformation;
    case BoxConfirm:
      return words::kTitleConfirm;
    default:
      return ShortStr();
  }
}

bool IsErrorKind(uint16_t kind) { return kind == BoxError || kind == BoxTimedError; }

// The part of text before the first c; text keeps what follows it. Without
// a c the whole text is taken and false returned.
bool TakeUpTo(ShortStr& text, char c, ShortStr& part) {
  const int p = text.Find(c);
  if (p < 0) {
    part = text;
    return false;
  }
  part.Assign(text.View().substr(0, p));
  text.Assign(text.View().substr(p + 1));
  return true;
}

// One line per 0x0D from the first row of the text area; a line starting
// with 0x03 is centred, every line is cut to the text area's width.
void WriteLines(ShortStr text, int w) {
  ShortStr line;
  int row = 1;
  bool more = true;
  while (more) {
    more = TakeUpTo(text, kLineEnd, line);
    int col = 1;
    if (!line.Empty() && line[0] == kCentre) {
      line.Assign(line.View().substr(1));
      line.Cut(w - 2);
      col = (w - line.Length()) / 2;
    } else {
      line.Cut(w - 2);
    }
    if (!line.Empty()) WriteInTop(line, row, col, ColorScheme[5]);
    ++row;
  }
}

// The buttons the flags ask for, spread evenly over the row above the
// bottom line; with a negative gap they overlap.
void InsertButtons(ModalDialog& dialog, uint16_t flags, int w, int h) {
  int count = 0;
  for (const BoxButton& b : kButtons) count += (flags & b.flag) != 0;
  const int gap = (w - kButtonWidth * count) / (count + 1);
  int j = 0;
  for (const BoxButton& b : kButtons) {
    if ((flags & b.flag) == 0) continue;
    dialog.Insert(NewPushButton(gap + j * (gap + kButtonWidth), h - 3,
                                kButtonWidth, 1, ShortStr(b.caption), b.command));
    ++j;
  }
}

// A box's text without the blanks that frame it in the box.
std::string_view Trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Each character as the box would show it: a control byte (in a file name,
// in a title cut out of a text) as its glyph, never as itself, so that a
// report neither breaks its line nor sends a terminal a command.
void AppendReportLine(std::string& report, std::string_view cp852) {
  const std::string_view line = Trimmed(cp852);
  if (line.empty()) return;
  for (char c : line) report += platform::GlyphUtf8(static_cast<uint8_t>(c));
  report += '\n';
}

}  // namespace

std::string UnshownBoxReport(const ShortStr& text, uint16_t flags) {
  ShortStr body = text;
  ShortStr title = KindTitle(flags & kKindMask);
  ShortStr prefix;
  if (TakeUpTo(body, kTitleEnd, prefix)) title.Assign(prefix.View(), kTitleMax);
  std::string report;
  AppendReportLine(report, title.View());
  ShortStr line;
  for (bool more = true; more;) {
    more = TakeUpTo(body, kLineEnd, line);
    std::string_view shown = line.View();
    if (!shown.empty() && static_cast<uint8_t>(shown[0]) == kCentre)
      shown.remove_prefix(1);
    AppendReportLine(report, shown);
  }
  const bool question = (flags & (BoxButtonYes | BoxButtonNo)) != 0;
  if (question && (flags & kTimedBit) == 0) AppendReportLine(report, words::kDeclinedNote);
  return report;
}

uint16_t MessageBoxAt(uint8_t x, uint8_t y, uint8_t w, uint8_t h,
                      const ShortStr& text, uint16_t flags) {
  // Without a console that a person sees, nobody can answer: the box cannot
  // be shown and the answer is CmdCancel at once. What it would have said
  // goes to the report stream, so that a log tells why.
  if (!platform::CurrentConsole().IsDisplay()) {
    platform::CurrentConsole().WriteReport(UnshownBoxReport(text, flags));
    return CmdCancel;
  }

  uint8_t saved[kColorCount];
  GetColors(saved);
  const uint16_t kind = flags & kKindMask;
  ShortStr title = KindTitle(kind);
  if (IsErrorKind(kind)) ColorScheme[4] = ColorScheme[5] = ColorScheme[6] = ColorScheme[8];
  // Nothing typed or clicked before the box answers it.
  DiscardInput();

  ShortStr body = text;
  ShortStr prefix;
  if (TakeUpTo(body, kTitleEnd, prefix)) title.Assign(prefix.View(), kTitleMax);

  // The status line will cover the bottom row: the line the console text
  // is on (the number asked about) stays above it, in view.
  LiftLinesAbove(StatusRow());
  uint16_t result = CmdCancel;
  auto dialog = std::make_unique<ModalDialog>();
  if (dialog->Init(x, y, w, h, title, 0)) {
    WriteLines(body, w);
    InsertButtons(*dialog, flags, w, h);
    dialog->Status = std::make_unique<StatusLine>();
    dialog->Status->Init(NewStatusItem("?", 0, 0, nullptr));
    if ((flags & kTimedBit) != 0) {
      Delay(kTimedMs);
    } else {
      result = dialog->Execute();
    }
    dialog->Done();
  }
  SetColors(saved);
  return result;
}

uint16_t MessageBox(const ShortStr& text, uint16_t flags) {
  return MessageBoxAt(static_cast<uint8_t>(CentredCol(kStandardCol)),
                      static_cast<uint8_t>(CentredRow(kStandardRow)),
                      kStandardWidth, kStandardHeight, text, flags);
}

bool MessageBoxFits() {
  return CentredCol(kStandardCol) + kStandardWidth - 1 <= ScreenCols &&
         CentredRow(kStandardRow) + kStandardHeight - 1 <= ScreenRows;
}

void ErrorBox(const ShortStr& text) {
  MessageBox(text, BoxButtonOK | BoxError);
}

void InitDialogs() {}
