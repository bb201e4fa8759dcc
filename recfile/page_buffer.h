// Bytes aligned at a page of memory, for the reads of the data file that
// go beside a pass (the log's removed records, the stamp's checks): a
// share's client without a cache, and a transfer past the system's cache,
// take such a buffer as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/platform.h"

class PageBuffer {
 public:
  explicit PageBuffer(size_t size)
      : align_(static_cast<size_t>(platform::MemoryPageSize() > 16 ? platform::MemoryPageSize() : 16)),
        size_(size) {
    data_ = static_cast<uint8_t*>(
        ::operator new[](size_ > 0 ? size_ : 1, std::align_val_t{align_}, std::nothrow));
    if (data_ == nullptr) size_ = 0;
  }
  ~PageBuffer() {
    if (data_ != nullptr) ::operator delete[](data_, std::align_val_t{align_});
  }
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;
  explicit operator bool() const { return data_ != nullptr; }
  uint8_t* data() { return data_; }
  size_t size() const { return size_; }

 private:
  size_t align_;
  size_t size_;
  uint8_t* data_ = nullptr;
};
