// The KOI8-R mapping with AVX2: 32 bytes a step, the 128 upper bytes looked
// up in eight 16-byte tables at once. Compiled for AVX2 function by
// function, so that the program still runs where the processor lacks it;
// EncodeKoi8r calls it only where it has it.
#include <immintrin.h>

#include "run/koi8r.h"

namespace ls {

__attribute__((target("avx2"))) size_t EncodeKoi8rAvx2(const unsigned char* in, size_t n,
                                                       unsigned char* out,
                                                       const unsigned char* single,
                                                       size_t* written) {
  __m256i tables[8];
  for (int j = 0; j < 8; ++j)
    tables[j] = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(single + 0x80 + 16 * j)));
  const __m256i low_nibble = _mm256_set1_epi8(0x0F);
  const __m256i zero = _mm256_setzero_si256();
  size_t k = 0, o = 0;
  while (k + 32 <= n) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k));
    const auto upper = static_cast<unsigned>(_mm256_movemask_epi8(v));
    if (upper == 0) {  // ASCII: as it is
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o), v);
      k += 32;
      o += 32;
      continue;
    }
    // Bits 4-6 pick the table, bits 0-3 the entry.
    const __m256i entry = _mm256_and_si256(v, low_nibble);
    const __m256i table = _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x07));
    __m256i mapped = zero;
    for (int j = 0; j < 8; ++j) {
      const __m256i here = _mm256_cmpeq_epi8(table, _mm256_set1_epi8(static_cast<char>(j)));
      mapped = _mm256_blendv_epi8(mapped, _mm256_shuffle_epi8(tables[j], entry), here);
    }
    // An upper byte whose entry is 0 becomes a reference: the bytes before
    // it are done here, it and the rest by the caller.
    const auto references =
        upper & static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(mapped, zero)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o), _mm256_blendv_epi8(v, mapped, v));
    if (references) {
      const unsigned before = static_cast<unsigned>(__builtin_ctz(references));
      k += before;
      o += before;
      break;
    }
    k += 32;
    o += 32;
  }
  *written = o;
  return k;
}

}  // namespace ls
