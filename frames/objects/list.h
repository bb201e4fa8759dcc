// The intrusive owning list of the window library.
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
