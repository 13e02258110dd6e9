// The KOI8-R mapping with AVX2: 32 bytes a step, the 128 upper bytes looked
// up in eight 16-byte tables at once. Compiled for AVX2 function by
// function, so that the program still runs where the processor lacks it;
// EncodeKoi8r calls it only where it has it.
#include <immintrin.h>

#include <cstring>

#include "run/engine/koi8r.h"

namespace ls {

namespace {

struct Tables {
  __m256i t[8];
};

// 32 bytes: the upper ones mapped, the bits of those that become
// references set in *references.
__attribute__((target("avx2"))) __m256i Block(const Tables& tables, __m256i v,
                                              unsigned* references) {
  const auto upper = static_cast<unsigned>(_mm256_movemask_epi8(v));
  if (upper == 0) {  // ASCII: as it is
    *references = 0;
    return v;
  }
  // Bits 0-3 pick the entry in each table; bits 4, 5 and 6 then pick the
  // table, halving the choice each (a blend goes by a byte's top bit, so
  // each bit is shifted there).
  const __m256i entry = _mm256_and_si256(v, _mm256_set1_epi8(0x0F));
  __m256i picked[8];
  for (int j = 0; j < 8; ++j) picked[j] = _mm256_shuffle_epi8(tables.t[j], entry);
  for (int bit = 4, count = 8; bit < 7; ++bit, count /= 2) {
    const __m256i by = _mm256_slli_epi16(v, 7 - bit);
    for (int j = 0; j < count / 2; ++j)
      picked[j] = _mm256_blendv_epi8(picked[2 * j], picked[2 * j + 1], by);
  }
  const __m256i mapped = picked[0];
  const __m256i zero = _mm256_setzero_si256();
  // An upper byte whose entry is 0 becomes a reference.
  *references =
      upper & static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(mapped, zero)));
  return _mm256_blendv_epi8(v, mapped, v);
}

}  // namespace

// Whole blocks, then the rest of the run as one block padded with zeros
// (converted apart and copied), so that a short run between two matches
// does not go byte by byte. The bytes before the first reference are done
// here, it and the rest by the caller.
__attribute__((target("avx2"))) size_t EncodeKoi8rAvx2(const unsigned char* in, size_t n,
                                                       unsigned char* out,
                                                       const unsigned char* single,
                                                       size_t* written) {
  Tables tables;
  for (int j = 0; j < 8; ++j)
    tables.t[j] = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(single + 0x80 + 16 * j)));
  size_t k = 0;
  unsigned references = 0;
  for (; k + 32 <= n; k += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), Block(tables, v, &references));
    if (references) {
      k += static_cast<size_t>(__builtin_ctz(references));
      *written = k;
      return k;
    }
  }
  if (k < n) {
    alignas(32) unsigned char rest[32] = {};
    std::memcpy(rest, in + k, n - k);
    alignas(32) unsigned char done[32];
    _mm256_store_si256(
        reinterpret_cast<__m256i*>(done),
        Block(tables, _mm256_load_si256(reinterpret_cast<const __m256i*>(rest)), &references));
    const size_t take = references ? static_cast<size_t>(__builtin_ctz(references)) : n - k;
    std::memcpy(out + k, done, take);
    k += take;
  }
  *written = k;
  return k;
}

}  // namespace ls
