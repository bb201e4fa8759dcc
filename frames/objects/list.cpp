/*
 * Keeps a doubly linked chain through the items' own links, adding at the tail and destroying from
 * the tail back.
 */
#include "frames/objects/list.h"

void ListItem::Init() {
  Next = nullptr;
  Prev = nullptr;
  BaseObject::Init();
}

void LinkedList::Done(bool dispose) {
  Clear();
  BaseObject::Done(dispose);
}

ListItem* LinkedList::Next(const ListItem* item) const { return item->Next; }

ListItem* LinkedList::Prev(const ListItem* item) const { return item->Prev; }

void LinkedList::Init() {
  Head = nullptr;
  Tail = nullptr;
  Count = 0;
  BaseObject::Init();
}

void LinkedList::Clear() {
  ListItem* item = Tail;
  while (item != nullptr) {
    // Prev is read first because Done(true) releases the item, links included.
    ListItem* prev = item->Prev;
    item->Done(true);
    item = prev;
  }
  // With Tail null again, the second Done that the destructor makes finds nothing to destroy.
  Head = nullptr;
  Tail = nullptr;
  Count = 0;
}

void LinkedList::Append(ListItem* item) {
  if (item == nullptr) return;
  item->Prev = Tail;
  item->Next = nullptr;
  if (Head == nullptr) {
    Head = item;
  } else {
    Tail->Next = item;
  }
  Tail = item;
  ++Count;
}
