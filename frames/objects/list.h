// The intrusive owning list of the window library and the small rectangle
// record of the dialogs' hit tests.
#pragma once

#include <cstdint>

#include "frames/objects/objects.h"

// Base of everything kept in a LinkedList: the links live in the item, so
// appending allocates nothing.
class ListItem : public BaseObject {
 public:
  void Init();

  ListItem* Next = nullptr;  // following item, nullptr at the tail
  ListItem* Prev = nullptr;  // preceding item, nullptr at the head
};

// Owns its items: Clear and Done destroy every item with Done(true), from
// the last appended to the first. Items are heap objects.
class LinkedList : public BaseObject {
 public:
  ~LinkedList() override { LinkedList::Done(false); }

  void Done(bool dispose) override;
  virtual ListItem* Next(const ListItem* item) const;
  virtual ListItem* Prev(const ListItem* item) const;

  // Empty list; cannot fail.
  void Init();
  void Clear();
  // Appends an item that is in no list; nullptr is ignored. The list owns
  // the item from here on.
  void Append(ListItem* item);
  ListItem* First() const { return Head; }
  ListItem* Last() const { return Tail; }

  ListItem* Head = nullptr;
  ListItem* Tail = nullptr;
  int32_t Count = 0;
};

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
