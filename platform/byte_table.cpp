/*
 * Maps bytes through a 256-entry table, with the method chosen twice: the build includes the
 * vector path only for GCC on x86-64, and there a run-time processor check picks it or the plain
 * loop. The plain loop also finishes what the vector path leaves over.
 */
#include "platform/byte_table.h"

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define RD_VBMI 1
#include <immintrin.h>
#endif

namespace platform {

void TranslateBytesPlain(const uint8_t table[256], const uint8_t* in,
                         uint8_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i) out[i] = table[in[i]];
}

#ifdef RD_VBMI

namespace {

// 64 bytes at a time: the low seven bits pick a byte of each half of the
// table (two lookups of 128), the high bit picks the half.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void TranslateVbmi(
    const uint8_t table[256], const uint8_t* in, uint8_t* out, size_t count) {
  const __m512i t0 = _mm512_loadu_si512(table);
  const __m512i t1 = _mm512_loadu_si512(table + 64);
  const __m512i t2 = _mm512_loadu_si512(table + 128);
  const __m512i t3 = _mm512_loadu_si512(table + 192);
  size_t i = 0;
  for (; i + 64 <= count; i += 64) {
    const __m512i x = _mm512_loadu_si512(in + i);
    // The lookup ignores bit 7 of each index, so both halves are read and the mask chooses: 0xC5
    // gives index 69, byte 5 of t3, which is table[197].
    const __m512i low = _mm512_permutex2var_epi8(t0, x, t1);
    const __m512i high = _mm512_permutex2var_epi8(t2, x, t3);
    const __mmask64 top = _mm512_movepi8_mask(x);
    _mm512_storeu_si512(out + i, _mm512_mask_blend_epi8(top, low, high));
  }
  // At most 63 bytes are left; another full load or store would run past the buffers.
  TranslateBytesPlain(table, in + i, out + i, count - i);
}

bool HasVbmi() {
  static const bool has = __builtin_cpu_supports("avx512f") &&
                          __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi");
  return has;
}

}  // namespace

void TranslateBytes(const uint8_t table[256], const uint8_t* in, uint8_t* out,
                    size_t count) {
  // Without this check TranslateVbmi would fault on a processor that lacks its instructions.
  if (HasVbmi()) {
    TranslateVbmi(table, in, out, count);
  } else {
    TranslateBytesPlain(table, in, out, count);
  }
}

bool TranslatesInVectors() { return HasVbmi(); }

#else

void TranslateBytes(const uint8_t table[256], const uint8_t* in, uint8_t* out,
                    size_t count) {
  TranslateBytesPlain(table, in, out, count);
}

bool TranslatesInVectors() { return false; }

#endif

}  // namespace platform
