#include "frames/objects/objects.h"

#include <new>

#include "platform/platform.h"

int32_t InitError = 0;

void BaseObject::Done(bool dispose) {
  if (dispose) delete this;
}

void AbstractCall() { platform::Fatal("abstract operation called"); }

namespace {

void* StandardBlock(uint32_t size) { return ::operator new(size, std::nothrow); }

BlockSource block_source = StandardBlock;

[[noreturn]] void OutOfMemory() { platform::Fatal("out of memory"); }

}  // namespace

bool AllocChecked(uint32_t size, void** p) {
  *p = size == 0 ? nullptr : block_source(size);
  return *p != nullptr;
}

void FreeChecked(uint32_t, void** p) {
  if (*p == nullptr) return;
  ::operator delete(*p);
  *p = nullptr;
}

void InitMemoryPolicy() { std::set_new_handler(OutOfMemory); }

BlockSource SetBlockSource(BlockSource source) {
  BlockSource prev = block_source;
  block_source = source ? source : StandardBlock;
  return prev;
}
