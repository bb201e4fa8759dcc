// Makes AllocChecked find no memory for as long as it lives.
#pragma once

#include "frames/objects/objects.h"

class NoBlocks {
 public:
  NoBlocks() : prev_(SetBlockSource([](uint32_t) -> void* { return nullptr; })) {}
  ~NoBlocks() { SetBlockSource(prev_); }
  NoBlocks(const NoBlocks&) = delete;
  NoBlocks& operator=(const NoBlocks&) = delete;

 private:
  BlockSource prev_;
};
