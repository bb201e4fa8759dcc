// The screen layer started on an in-memory console, with helpers to read
// what the console shows (1-based, like the library's coordinates). The
// screen layer's and the mouse's state are put back as they were when it
// goes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frames/mouse.h"
#include "screen/screen.h"
#include "tests/support/fake_host.h"
#include "tests/support/kept_state.h"

class FakeScreen {
 public:
  explicit FakeScreen(int cols = 80, int rows = 25) : host(cols, rows) {
    Paint();
    InitScreen();
    InitMouse();
  }

  // Cell at a 1-based column and row as the console shows it.
  Cell At(int col, int row) const { return con.At(col - 1, row - 1); }
  // count characters of a row from a column (1-based).
  std::string Text(int row, int col, int count) const {
    return con.RowText(row - 1, col - 1, count);
  }
  // Everything the console shows, for before-and-after comparisons.
  std::vector<Cell> Cells() const {
    std::vector<Cell> all;
    for (int row = 0; row < con.Rows(); ++row)
      for (int col = 0; col < con.Cols(); ++col) all.push_back(con.At(col, row));
    return all;
  }
  size_t Pushes() const { return con.pushes.size(); }
  // The console shows what VisibleScreen holds.
  void ExpectMirrored() const {
    for (int row = 0; row < ScreenRows; ++row)
      for (int col = 0; col < ScreenCols; ++col)
        ASSERT_EQ(con.At(col, row), VisibleScreen[row * ScreenCols + col])
            << "column " << col + 1 << ", row " << row + 1;
  }

  platform::testing::KeptState<ScreenState> screen_kept{ScreenLayer};
  platform::testing::KeptState<FramesState> frames_kept{FramesLayer};
  platform::testing::FakeHost host;
  platform::testing::FakeConsole& con = host.console;

 private:
  // Distinct start contents: letters that change with the column and
  // attributes with the row, so that a misplaced or missing restore shows.
  void Paint() {
    for (int row = 0; row < con.Rows(); ++row)
      for (int col = 0; col < con.Cols(); ++col)
        con.Put(col, row, Cell{static_cast<uint8_t>('a' + (col + row) % 26),
                               static_cast<uint8_t>(0x07 + row % 8 * 0x10)});
  }
};
