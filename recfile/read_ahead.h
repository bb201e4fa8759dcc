// Whole reads and writes, and reading a stretch of a file in order while the next pieces are on their
// way: the reads go beside the caller, one piece in each of the lanes of
// jobs (platform::Vfs::Beside), so that on a share their round trips
// overlap, and the caller takes each piece in turn (to check it, to write
// it elsewhere) as the reads after it go on. For a caller outside a pass:
// the lanes must be free of the pass's jobs.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {
class File;
}

// One read or write of all of the bytes at an offset, in the caller: the
// host's code; a short read is a read fault, a short write a full disk.
int ReadAll(platform::File* f, int64_t offset, void* bytes, int32_t size);
int WriteAll(platform::File* f, int64_t offset, const void* bytes, size_t size);

// Reads the bytes [at, at + bytes) of f in pieces of at most `piece`
// bytes, and hands each to `take` in order, with its bytes and its offset
// from `at`. Returns the host's code of the first read that failed (a
// short one is a read fault), or the first code `take` returned; nothing
// is handed over after it.
int ReadInOrder(platform::File* f, int64_t at, int64_t bytes, int32_t piece,
                const std::function<int(const uint8_t* data, int32_t size, int64_t offset)>& take);

// A stretch of a file to read: its offset and its bytes (at most what a
// room of ReadSpansInOrder holds, the largest span's size).
struct ReadSpan {
  int64_t at = 0;
  int32_t size = 0;
};

// Reads the spans of f in the lanes and hands each to `take` in order,
// with its bytes and its index in `spans`. Codes as ReadInOrder's.
int ReadSpansInOrder(platform::File* f, const std::vector<ReadSpan>& spans,
                     const std::function<int(const uint8_t* data, int32_t size, size_t index)>& take);
