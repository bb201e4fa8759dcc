// Points and rectangles of screen cells: the half-open rectangle of the
// dialogs' hit tests and the inclusive one the library's operations hand
// back.
#pragma once

#include <cstdint>

// A point, X then Y.
struct Point {
  int16_t X = 0;
  int16_t Y = 0;
};

// Half-open rectangle: AX, AY inclusive, BX, BY exclusive.
struct SmallRect {
  int16_t AX = 0;
  int16_t AY = 0;
  int16_t BX = 0;
  int16_t BY = 0;

  void Assign(int16_t ax, int16_t ay, int16_t bx, int16_t by) {
    AX = ax;
    AY = ay;
    BX = bx;
    BY = by;
  }
  bool Contains(Point p) const {
    return AX <= p.X && p.X < BX && AY <= p.Y && p.Y < BY;
  }
};

// An inclusive rectangle of screen cells, 1-based, as the library's
// operations hand one back (inner rectangles, covered areas, saved areas).
struct ByteRect {
  uint8_t XL = 0;
  uint8_t YL = 0;
  uint8_t XH = 0;
  uint8_t YH = 0;
  bool operator==(const ByteRect&) const = default;
};
