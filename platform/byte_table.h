// A byte looked up in a table of 256, for buffers of many bytes: what the
// host's processor does fastest. Where it has instructions that look up 64
// bytes at once in a table of 128 (x86-64 with AVX-512 VBMI), they are
// used; everywhere else each byte is looked up on its own. Both give the
// same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// out[i] = table[in[i]] for i < count. `in` and `out` may be the same
// buffer, not overlap otherwise.
void TranslateBytes(const uint8_t table[256], const uint8_t* in, uint8_t* out,
                    size_t count);

// The same, one byte at a time: what TranslateBytes is held against.
void TranslateBytesPlain(const uint8_t table[256], const uint8_t* in,
                         uint8_t* out, size_t count);

// Whether TranslateBytes uses the processor's vector instructions here.
bool TranslatesInVectors();

}  // namespace platform
