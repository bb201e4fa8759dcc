/*
 * Holds the process-wide state behind object construction and block allocation, and ends the
 * program through platform::Fatal on an abstract call.
 */
#include "frames/objects/objects.h"

#include <new>

#include "platform/platform.h"

ObjectsState ObjectsLayer;
int32_t& InitError = ObjectsLayer.InitError;

void BaseObject::Done(bool dispose) {
  // The virtual destructor can run a derived type's Done(false) from here, so nothing may touch
  // the object afterwards.
  if (dispose) delete this;
}

void AbstractCall() { platform::Fatal("abstract operation called"); }

namespace {

[[noreturn]] void OutOfMemory() { platform::Fatal("out of memory"); }

}  // namespace

bool AllocChecked(uint32_t size, void** p) {
  if (size == 0) {
    *p = nullptr;
  } else if (ObjectsLayer.Blocks != nullptr) {
    *p = ObjectsLayer.Blocks(size);
  } else {
    *p = ::operator new(size, std::nothrow);
  }
  return *p != nullptr;
}

void FreeChecked(uint32_t, void** p) {
  if (*p == nullptr) return;
  ::operator delete(*p);
  *p = nullptr;
}

// Nothrow new calls this handler too, so from here on the standard path of AllocChecked ends the
// program instead of returning false.
void InitMemoryPolicy() { std::set_new_handler(OutOfMemory); }

BlockSource SetBlockSource(BlockSource source) {
  BlockSource prev = ObjectsLayer.Blocks;
  ObjectsLayer.Blocks = source;
  return prev;
}
