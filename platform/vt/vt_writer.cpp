#include "platform/vt/vt_writer.h"

#include <algorithm>

#include "platform/cp852.h"

namespace platform {

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// the ANSI order (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

// Mouse reporting: presses and releases (1000), as SGR sequences (1006).
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1000l\x1b[?1006l";
// The alternate screen, with the normal screen's cursor saved and restored.
constexpr char kScreenOn[] = "\x1b[?1049h";
constexpr char kScreenOff[] = "\x1b[?1049l";
// What the terminal's own settings are: attributes, cursor style, a
// visible cursor.
constexpr char kOwnSettings[] = "\x1b[0m\x1b[0 q\x1b[?25h";

}  // namespace

void AppendSgr(std::string& out, uint8_t attr, bool own) {
  // Light grey on black is the console's own default: the terminal's own
  // colours stand for it, whatever the user's theme makes of them.
  if (attr == kDefaultAttr && own) {
    out += "\x1b[0m";
    return;
  }
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  const bool bright_bg = (attr & 0x80) != 0;
  out += "\x1b[0;";
  AppendNumber(out, (fg < 8 ? 30 : 90) + kAnsiColor[fg & 7]);
  out += ';';
  AppendNumber(out, (bright_bg ? 100 : 40) + kAnsiColor[bg]);
  out += 'm';
}

namespace {

// What a terminal without colours shows an attribute by: 1 bold, 2 reverse.
int MonoRendition(uint8_t attr) {
  const bool background = (attr & 0xF0) != 0;
  const bool bright = (attr & 0x08) != 0;
  return (bright ? 1 : 0) | (background ? 2 : 0);
}

}  // namespace

void AppendMonoSgr(std::string& out, uint8_t attr) {
  switch (MonoRendition(attr)) {
    case 1:
      out += "\x1b[0;1m";
      break;
    case 2:
      out += "\x1b[0;7m";
      break;
    case 3:
      out += "\x1b[0;1;7m";
      break;
    default:
      out += "\x1b[0m";
  }
}

void AppendCup(std::string& out, int col, int row) {
  out += "\x1b[";
  AppendNumber(out, row + 1);
  out += ';';
  AppendNumber(out, col + 1);
  out += 'H';
}

int CursorPercent(uint16_t code, int rows) {
  const int start = (code >> 8) & 0x1F;
  const int end = code & 0x1F;
  // The screen layer's normal, insert and block shapes: the lower fifth,
  // the lower half and the whole of the cell.
  struct Known {
    uint16_t code;
    int percent;
  };
  static constexpr Known kTall[] = {{0x0507, 20}, {0x0307, 50}, {0x0007, 100}};
  static constexpr Known kOther[] = {{0x0607, 20}, {0x0507, 50}, {0x0007, 100}};
  static constexpr Known kMono[] = {{0x0B0C, 20}, {0x090C, 50}, {0x000C, 100}};
  const bool tall = rows == 43 || rows == 50;
  for (const Known& k : tall ? kTall : kOther)
    if (k.code == code) return k.percent;
  for (const Known& k : kMono)
    if (k.code == code) return k.percent;
  if (start > end) return 0;
  return 100 * (end - start + 1) / (end + 1);
}

int CursorStyleFor(uint16_t code, int rows) {
  return CursorPercent(code, rows) >= 50 ? 2 : 4;
}

uint16_t NormalShapeFor(int rows) {
  return rows == 43 || rows == 50 ? 0x0507 : 0x0607;
}

VtWriter::VtWriter(int cols, int rows, ByteSink* sink)
    : cols_(cols),
      rows_(rows),
      term_cols_(cols),
      term_rows_(rows),
      sink_(sink),
      shown_(static_cast<size_t>(cols) * rows, Cell{' ', 0x07}),
      shown_own_(shown_.size(), 1),
      shape_(NormalShapeFor(rows)) {
  for (int ch = 0; ch < 256; ++ch)
    glyphs_[ch] = std::string(GlyphUtf8(static_cast<uint8_t>(ch)));
}

void VtWriter::SetGlyphs(const std::array<std::string, 256>& glyphs) {
  glyphs_ = glyphs;
}

int VtWriter::Rendition(uint8_t attr, bool own) const {
  if (!colors_) return 0x200 | (attr == kDefaultAttr && own ? 0 : MonoRendition(attr));
  return attr == 0x07 && !own ? 0x107 : attr;
}

void VtWriter::AppendAttr(std::string& out, uint8_t attr, bool own) const {
  if (colors_)
    AppendSgr(out, attr, own);
  else
    AppendMonoSgr(out, attr);
}

void VtWriter::StartLines(int col, int row) {
  screen_ = false;
  std::fill(shown_.begin(), shown_.end(), Cell{' ', 0x07});
  std::fill(shown_own_.begin(), shown_own_.end(), 1);
  term_ = TermState{};
  cursor_col_ = std::clamp(col, 0, std::max(cols_ - 1, 0));
  cursor_row_ = std::clamp(row, 0, std::max(rows_ - 1, 0));
  line_col_ = cursor_col_;
  open_line_.clear();
  aside_open_ = false;
  lines_line_.clear();
  shape_ = NormalShapeFor(rows_);
}

void VtWriter::EnterScreen() {
  if (screen_) return;
  screen_ = true;
  std::string out = kScreenOn;
  AppendScreen(out);
  Send(out);
}

void VtWriter::LeaveScreen() {
  if (!screen_) return;
  screen_ = false;
  held_.clear();
  std::string out = kMouseOff;
  out += kOwnSettings;
  out += kScreenOff;
  out += held_lines_;
  held_lines_.clear();
  term_ = TermState{};
  Send(out);
}

std::string VtWriter::TextBytes(std::string_view cp852) {
  std::string out;
  // Where the cells wrap, the terminal must too; on a terminal narrower
  // than the cells it wraps by itself.
  const bool wrap = cols_ <= term_cols_;
  for (const char c : cp852) {
    const auto ch = static_cast<uint8_t>(c);
    switch (ch) {
      case '\n':
        out += '\n';  // the terminal's output processing adds the CR
        line_col_ = 0;
        open_line_.clear();
        break;
      case '\r':
        out += '\r';
        line_col_ = 0;
        open_line_.clear();
        break;
      case '\b':
        out += '\b';
        if (line_col_ > 0) --line_col_;
        if (!open_line_.empty()) open_line_.pop_back();
        break;
      case '\a':
        out += '\a';
        break;
      default:
        out += glyphs_[ch];
        open_line_.push_back(c);
        if (++line_col_ >= cols_) {
          if (wrap) out += '\n';
          line_col_ = 0;
          open_line_.clear();
        }
    }
  }
  if (!screen_) return out;
  held_lines_ += out;
  return std::string();
}

std::string VtWriter::AsideBytes(std::string_view cp852, bool open_elsewhere) {
  std::string out;
  if (cp852.empty()) return out;
  // Nobody could answer text kept for later.
  const bool screen = screen_;
  screen_ = false;
  if (!aside_open_) {
    lines_line_ = open_line_;
    if (line_col_ > 0 || open_elsewhere) out += TextBytes("\n");
  }
  out += TextBytes(cp852);
  aside_open_ = cp852.back() != '\n';
  if (!aside_open_) {
    out += TextBytes(lines_line_);
    lines_line_.clear();
  }
  screen_ = screen;
  // Over a shown screen the text moved the terminal's cursor.
  if (screen_) term_ = TermState{};
  return out;
}

void VtWriter::Push(int offset, int count, const Cell* cells,
                    const uint8_t* own) {
  const int total = cols_ * rows_;
  int first = std::max(offset, 0);
  int last = std::min(offset + count, total);
  if (first >= last) return;
  const uint8_t* own_from = own != nullptr ? own + (first - offset) : nullptr;
  if (!screen_) {
    std::copy(cells + (first - offset), cells + (last - offset),
              shown_.begin() + first);
    for (int i = first; i < last; ++i)
      shown_own_[i] = own_from != nullptr ? own_from[i - first] : 1;
    return;
  }
  std::string out;
  AppendCells(out, first, last - first, cells + (first - offset), own_from,
              false);
  if (out.empty() && held_.empty()) return;
  AppendCursor(out);
  Send(out);
}

// Line feeds at the bottom row move the terminal's screen up; the rows that
// come in are erased in the rendition of the line feed, the one of blank
// cells. As a line tool the lines' own line feeds did that.
void VtWriter::ScrollUp(int rows) {
  if (rows <= 0) return;
  if (screen_) {
    AppendCup(held_, 0, term_rows_ - 1);
    if (term_.attr != Rendition(kDefaultAttr, true)) {
      AppendAttr(held_, kDefaultAttr, true);
      term_.attr = Rendition(kDefaultAttr, true);
    }
    held_.append(static_cast<size_t>(rows), '\n');
    term_.col = 0;
    term_.row = term_rows_ - 1;
  }
  const auto width = static_cast<std::ptrdiff_t>(cols_);
  const auto moved = std::min<std::ptrdiff_t>(rows, rows_) * width;
  std::copy(shown_.begin() + moved, shown_.end(), shown_.begin());
  std::fill(shown_.end() - moved, shown_.end(), Cell{' ', 0x07});
  std::copy(shown_own_.begin() + moved, shown_own_.end(), shown_own_.begin());
  std::fill(shown_own_.end() - moved, shown_own_.end(), 1);
  if (!screen_) return;
  // On a terminal lower than the screen, the rows that came in at its
  // bottom are blank too, as far as it shows them.
  const int shown_rows = std::min(term_rows_, rows_);
  const int shown_cols = std::min(term_cols_, cols_);
  for (int row = std::max(shown_rows - rows, 0); row < shown_rows; ++row) {
    std::fill_n(shown_.begin() + row * width, shown_cols, Cell{' ', 0x07});
    std::fill_n(shown_own_.begin() + row * width, shown_cols, 1);
  }
}

void VtWriter::SetCursorPos(int col, int row) {
  cursor_col_ = col;
  cursor_row_ = row;
}

void VtWriter::SetCursorShape(uint16_t code) { shape_ = code; }

void VtWriter::SendCursorThen(std::string_view after) {
  if (!screen_) return;
  std::string out;
  AppendCursor(out);
  out += after;
  Send(out);
}

void VtWriter::Flush() { SendCursorThen({}); }

void VtWriter::Bell() { SendCursorThen("\a"); }

void VtWriter::Resize(int term_cols, int term_rows) {
  term_cols_ = std::max(term_cols, 1);
  term_rows_ = std::max(term_rows, 1);
  Repaint();
}

void VtWriter::SendScreenAfter(std::string_view before) {
  if (!screen_) return;
  std::string out(before);
  AppendScreen(out);
  Send(out);
}

void VtWriter::Repaint() { SendScreenAfter({}); }

void VtWriter::Resumed() { SendScreenAfter(kScreenOn); }

void VtWriter::AppendScreen(std::string& out) {
  term_ = TermState{};
  out += kMouseOn;
  out += "\x1b[0m\x1b[2J";
  term_.attr = Rendition(kDefaultAttr, true);
  // The erased screen is blank in the default colours: only the cells that
  // are not need sending.
  const std::vector<Cell> cells = shown_;
  const std::vector<uint8_t> own = shown_own_;
  std::fill(shown_.begin(), shown_.end(), Cell{' ', kDefaultAttr});
  std::fill(shown_own_.begin(), shown_own_.end(), 1);
  AppendCells(out, 0, cols_ * rows_, cells.data(), own.data(), false);
  AppendCursor(out);
}

std::string VtWriter::RestoreBytes() const {
  std::string out;
  if (screen_) {
    out = kMouseOff;
    out += kOwnSettings;
    out += kScreenOff;
  }
  if (line_col_ > 0) out += "\r\n";
  return out;
}

void VtWriter::AppendCells(std::string& out, int offset, int count,
                           const Cell* cells, const uint8_t* own, bool force) {
  for (int i = 0; i < count; ++i) {
    const int pos = offset + i;
    const Cell c = cells[i];
    const uint8_t o = own == nullptr || own[i] != 0 ? 1 : 0;
    if (!force && shown_[pos] == c &&
        Rendition(c.attr, shown_own_[pos] != 0) == Rendition(c.attr, o != 0))
      continue;
    const int col = pos % cols_;
    const int row = pos / cols_;
    // What the terminal is too small for is kept, not sent: a larger
    // terminal gets it with the repaint.
    if (col >= term_cols_ || row >= term_rows_) {
      shown_[pos] = c;
      shown_own_[pos] = o;
      continue;
    }
    if (term_.col != col || term_.row != row) AppendMoveTo(out, col, row);
    const int rendition = Rendition(c.attr, o != 0);
    if (term_.attr != rendition) {
      AppendAttr(out, c.attr, o != 0);
      term_.attr = rendition;
    }
    out += glyphs_[c.ch];
    shown_[pos] = c;
    shown_own_[pos] = o;
    // After the last column the terminal waits to wrap; where its cursor
    // then is depends on the terminal, so the next cell moves it.
    if (col + 1 < std::min(cols_, term_cols_)) {
      term_.col = col + 1;
      term_.row = row;
    } else {
      term_.col = term_.row = -1;
    }
  }
}

// A short gap of kept cells in the rendition the terminal is in costs
// fewer bytes written again than a cursor move over it.
void VtWriter::AppendMoveTo(std::string& out, int col, int row) {
  std::string cup;
  AppendCup(cup, col, row);
  if (term_.row == row && term_.col >= 0 && term_.col < col) {
    const auto from = static_cast<size_t>(row) * cols_;
    std::string gap;
    bool fits = true;
    for (int c = term_.col; c < col && fits; ++c) {
      const Cell kept = shown_[from + c];
      if (Rendition(kept.attr, shown_own_[from + c] != 0) != term_.attr)
        fits = false;
      gap += glyphs_[kept.ch];
      fits = fits && gap.size() < cup.size();
    }
    if (fits) {
      out += gap;
      return;
    }
  }
  out += cup;
}

void VtWriter::AppendCursor(std::string& out) {
  if (!CursorVisible(shape_)) {
    if (term_.visible != 0) out += "\x1b[?25l";
    term_.visible = 0;
    return;
  }
  const int style = CursorStyleFor(shape_, rows_);
  if (term_.style != style) {
    out += "\x1b[";
    AppendNumber(out, style);
    out += " q";
    term_.style = style;
  }
  if (term_.col != cursor_col_ || term_.row != cursor_row_) {
    AppendCup(out, cursor_col_, cursor_row_);
    term_.col = cursor_col_;
    term_.row = cursor_row_;
  }
  if (term_.visible != 1) out += "\x1b[?25h";
  term_.visible = 1;
}

void VtWriter::Send(const std::string& out) {
  if (held_.empty()) {
    if (!out.empty()) sink_->Write(out);
    return;
  }
  held_ += out;
  sink_->Write(held_);
  held_.clear();
}

}  // namespace platform
