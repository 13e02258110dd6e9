// The candidate filter's first stage with AVX-512 (BW and VBMI): 64
// positions a step, each byte's buckets looked up by the whole byte in the
// exact tables, the four offsets' buckets combined, and the positions where
// a bucket is left appended for the exact test, sixteen at a time by a
// compress. Compiled for AVX-512 function by function, so that the program
// still runs where the processor lacks it; the filter calls it only where
// the processor and the operating system have it.
#include <immintrin.h>

#include <bit>

#include "run/engine/candidate_filter.h"

#define LS_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace ls {
namespace {

// A 256-entry byte table in four registers: the entries of bytes below
// 0x80 in the first two, the others in the last two.
struct ByteTable {
  __m512i t0, t1, t2, t3;
};

LS_AVX512 ByteTable Load(const uint8_t* table) {
  return {_mm512_loadu_si512(table), _mm512_loadu_si512(table + 64),
          _mm512_loadu_si512(table + 128), _mm512_loadu_si512(table + 192)};
}

// The buckets whose rows may have, at this offset, the 64 bytes from p on:
// each half of the table by the byte's low seven bits, then the half its
// top bit names.
LS_AVX512 __m512i Buckets(const ByteTable& t, const unsigned char* p) {
  const __m512i v = _mm512_loadu_si512(p);
  const __m512i low = _mm512_permutex2var_epi8(t.t0, v, t.t1);
  const __m512i high = _mm512_permutex2var_epi8(t.t2, v, t.t3);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
}

}  // namespace

// The loads of a step reach 67 bytes past its first position. Nothing is
// called in the loop, so that the tables stay in registers.
LS_AVX512 size_t CandidateFilter::FirstStageAvx512(const unsigned char* page, size_t from,
                                                   size_t to, size_t end,
                                                   std::vector<uint32_t>& out) const {
  constexpr size_t kStep = 64, kReach = kStep + 3;
  const Fingerprint& f = fingerprint_;
  const ByteTable t0 = Load(f.bytes[0]), t1 = Load(f.bytes[1]), t2 = Load(f.bytes[2]),
                  t3 = Load(f.bytes[3]);
  const __m512i iota = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  // Passing positions gather here and go to `out` a block at a time.
  constexpr size_t kBlock = 512;
  uint32_t block[kBlock + kStep];
  size_t n = 0;
  size_t q = from;
  for (; q + kStep <= to && q + kReach <= end; q += kStep) {
    const unsigned char* p = page + q;
    const __m512i both = _mm512_and_si512(_mm512_and_si512(Buckets(t0, p), Buckets(t1, p + 1)),
                                          _mm512_and_si512(Buckets(t2, p + 2), Buckets(t3, p + 3)));
    const uint64_t pass = _mm512_test_epi8_mask(both, both);
    // Without a branch per position or per group: which pass is hard to
    // predict.
    for (unsigned j = 0; j < kStep; j += 16) {
      const auto m = static_cast<__mmask16>(pass >> j);
      const __m512i at = _mm512_add_epi32(iota, _mm512_set1_epi32(static_cast<int>(q + j)));
      _mm512_storeu_si512(block + n, _mm512_maskz_compress_epi32(m, at));
      n += static_cast<size_t>(std::popcount(static_cast<unsigned>(m)));
    }
    if (n >= kBlock) {
      out.insert(out.end(), block, block + n);
      n = 0;
    }
  }
  out.insert(out.end(), block, block + n);
  return q;
}

}  // namespace ls
