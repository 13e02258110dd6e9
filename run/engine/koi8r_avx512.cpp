// The KOI8-R mapping with AVX-512 (BW and VBMI): 64 bytes a step, the 128
// upper bytes looked up in one two-register permute, and a run's last
// bytes loaded and stored under a mask, so that the short runs between
// matches take one step. Compiled for AVX-512 function by function, so
// that the program still runs where the processor lacks it; EncodeKoi8r
// calls it only where the processor and the operating system have it.
#include <immintrin.h>

#include "run/engine/koi8r.h"

namespace ls {
namespace {

// Up to the first byte that becomes a reference: the bytes before it are
// written to `out`, it and the rest by the caller. Writes no byte past
// them. With kCopy the bytes read are also stored as they are at `copy1`
// and `copy2`: the whole of each step, the byte that becomes a reference
// included, and nothing past n.
template <bool kCopy>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) size_t Encode(
    const unsigned char* in, size_t n, unsigned char* copy1, unsigned char* copy2,
    unsigned char* out, const unsigned char* single, size_t* written) {
  const __m512i low = _mm512_loadu_si512(single + 0x80), high = _mm512_loadu_si512(single + 0xC0);
  const __m512i zero = _mm512_setzero_si512();
  size_t k = 0;
  while (k < n) {
    const size_t take = n - k < 64 ? n - k : 64;
    const __mmask64 in_run = take == 64 ? ~__mmask64{0} : (__mmask64{1} << take) - 1;
    const __m512i v = _mm512_maskz_loadu_epi8(in_run, in + k);
    if constexpr (kCopy) {
      _mm512_mask_storeu_epi8(copy1 + k, in_run, v);
      _mm512_mask_storeu_epi8(copy2 + k, in_run, v);
    }
    const __mmask64 upper = _mm512_movepi8_mask(v);
    const __m512i mapped = _mm512_permutex2var_epi8(low, v, high);
    // An upper byte whose entry is 0 becomes a reference.
    const __mmask64 references = upper & _mm512_cmpeq_epi8_mask(mapped, zero);
    const __m512i done = _mm512_mask_blend_epi8(upper, v, mapped);
    if (references) {
      const auto before = static_cast<size_t>(__builtin_ctzll(references));
      _mm512_mask_storeu_epi8(out + k, (__mmask64{1} << before) - 1, done);
      k += before;
      break;
    }
    _mm512_mask_storeu_epi8(out + k, in_run, done);
    k += take;
  }
  *written = k;
  return k;
}

}  // namespace

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) size_t EncodeKoi8rAvx512(
    const unsigned char* in, size_t n, unsigned char* out, const unsigned char* single,
    size_t* written) {
  return Encode<false>(in, n, nullptr, nullptr, out, single, written);
}

// The same with the copies: the run between two matches goes to all three
// variants in one pass.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) size_t CopyAndEncodeKoi8rAvx512(
    const unsigned char* in, size_t n, unsigned char* copy1, unsigned char* copy2,
    unsigned char* out, const unsigned char* single, size_t* written) {
  return Encode<true>(in, n, copy1, copy2, out, single, written);
}

}  // namespace ls
