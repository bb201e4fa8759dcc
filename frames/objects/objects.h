// The object protocol of the window library: the root type BaseObject, the
// process-wide construction status InitError, the library's error codes, and
// the two memory helpers that never leave a dangling pointer.
//
// Construction is two-phase and never throws: an object is first made in a
// state in which Done is safe, then Init obtains what it owns and returns
// whether it succeeded; a failed Init has already given back what it had and
// left its code in InitError. Done(dispose) releases what the object owns;
// with dispose true it then releases the object's own memory (heap objects
// made with NewObject or plain new). Each type's destructor calls its own
// Done(false), so Done must be safe to call more than once.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

// Library error codes. Codes of 10000 and more mean the operation went on.
constexpr int32_t ErrNoMemory = 8;
constexpr int32_t ErrBadCoords = 8100;
constexpr int32_t ErrNoMemoryKept = 10008;

// The routine that obtains the blocks of AllocChecked (size > 0); see
// SetBlockSource.
using BlockSource = void* (*)(uint32_t size);

// What this layer keeps for the whole process, in one value: a test saves
// it and puts it back as a whole. Reset gives the values a start of the
// program has.
struct ObjectsState {
  // The status of the last library construction: 0 after a success, the
  // error code after a failure. Valid until the next construction.
  int32_t InitError = 0;
  // Where AllocChecked takes its blocks from; nullptr for the standard
  // allocator.
  BlockSource Blocks = nullptr;

  void Reset() { *this = ObjectsState{}; }
};
extern ObjectsState ObjectsLayer;

extern int32_t& InitError;

class BaseObject {
 public:
  BaseObject() = default;
  virtual ~BaseObject() = default;
  BaseObject(const BaseObject&) = delete;
  BaseObject& operator=(const BaseObject&) = delete;

  // Slot 0 of every type. The root releases nothing of its own; with
  // dispose it deletes the object, which must then have come from new.
  virtual void Done(bool dispose);

 protected:
  // The root step of every construction: InitError := 0.
  void Init() { InitError = 0; }
};

// Ends the program: an operation that a type declares abstract was called.
[[noreturn]] void AbstractCall();

// A heap object: memory for the whole object first, then its Init with the
// arguments. Yields nullptr, with the code in InitError, when either fails;
// a failed Init has released its parts and the object's memory is released
// here.
template <class T, class... Args>
std::unique_ptr<T> NewObject(Args&&... args) {
  std::unique_ptr<T> obj(new (std::nothrow) T);
  if (!obj) {
    InitError = ErrNoMemory;
    return nullptr;
  }
  if (!obj->Init(std::forward<Args>(args)...)) return nullptr;
  return obj;
}

// Obtains a block of size bytes into *p (nullptr when none is had) and
// returns whether *p is set. A size of 0 gives nullptr and false.
bool AllocChecked(uint32_t size, void** p);

// Typed form of AllocChecked for blocks of bytes or cells.
template <class T>
bool AllocChecked(uint32_t size, T** p) {
  void* block = nullptr;
  bool ok = AllocChecked(size, &block);
  *p = static_cast<T*>(block);
  return ok;
}

// Releases a block obtained with AllocChecked and sets *p to nullptr; a
// nullptr is left alone. size is the one the block was obtained with.
void FreeChecked(uint32_t size, void** p);

template <class T>
void FreeChecked(uint32_t size, T** p) {
  void* block = *p;
  FreeChecked(size, &block);
  *p = nullptr;
}

// Start-up step: an allocation that cannot be satisfied ends the program
// with an out-of-memory message instead of being retried or thrown.
void InitMemoryPolicy();

// Makes source the routine that obtains the blocks of AllocChecked. Tests
// put in one that fails to reach the paths that run out of memory; nullptr
// puts back the standard one. Blocks are released with ::operator delete,
// so a replacement must return ::operator new memory or nullptr. Returns
// the previous routine (nullptr for the standard one).
BlockSource SetBlockSource(BlockSource source);
