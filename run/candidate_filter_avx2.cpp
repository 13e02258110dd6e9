// The candidate filter with AVX2: eight table lookups in one gather, the
// test of eight positions in one comparison and one branch. Compiled for
// AVX2 function by function, so that the program still runs where the
// processor lacks it; the filter calls it only where it has it.
#include <immintrin.h>

#include "run/candidate_filter.h"

namespace ls {
namespace {

// The pairs at the eight positions from p on, as 32-bit indices.
__attribute__((target("avx2"))) __m256i PairsAt(const unsigned char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
  return _mm256_cvtepu16_epi32(_mm_unpacklo_epi8(bytes, next));
}

// The table entries of the eight positions from p on (a 32-bit load each,
// of which the low half is the entry: the table has one entry to spare).
__attribute__((target("avx2"))) __m256i Lookup(const uint16_t* pairs, const unsigned char* p) {
  const __m256i raw = _mm256_i32gather_epi32(reinterpret_cast<const int*>(pairs), PairsAt(p), 2);
  return _mm256_and_si256(raw, _mm256_set1_epi32(0xFFFF));
}

// The entries two positions on: the last six of `at`, the first two of `next`.
__attribute__((target("avx2"))) __m256i TwoOn(__m256i at, __m256i next) {
  return _mm256_alignr_epi8(_mm256_permute2x128_si256(at, next, 0x21), at, 8);
}

// The positions of eight whose pair test passes, as a bit mask; `lanes`
// then gets the tests' values.
__attribute__((target("avx2"))) unsigned Passing(__m256i here, __m256i ahead, uint32_t* lanes) {
  const __m256i hit =
      _mm256_and_si256(here, _mm256_or_si256(_mm256_srli_epi32(ahead, 8), _mm256_set1_epi32(0x80)));
  const __m256i none =
      _mm256_cmpeq_epi32(_mm256_and_si256(hit, _mm256_set1_epi32(0xFF)), _mm256_setzero_si256());
  const auto mask = static_cast<unsigned>(~_mm256_movemask_ps(_mm256_castsi256_ps(none)) & 0xFF);
  if (mask) _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), hit);
  return mask;
}

}  // namespace

// Sixteen positions a round: the loads of a round reach 32 bytes past its
// first position.
__attribute__((target("avx2"))) size_t CandidateFilter::ScanAvx2(const unsigned char* page,
                                                                 size_t from, size_t to, size_t end,
                                                                 std::vector<uint32_t>& out) const {
  static_assert(kShort == 0x80);
  constexpr size_t kReach = 33;
  if (to - from < 16 || end - from < kReach) return from;
  const uint16_t* pairs = pairs_.data();
  uint32_t lanes[8];
  size_t q = from;
  __m256i a = Lookup(pairs, page + q);
  for (; q + 16 <= to && q + kReach <= end; q += 16) {
    const __m256i b = Lookup(pairs, page + q + 8), c = Lookup(pairs, page + q + 16);
    for (unsigned m = Passing(a, TwoOn(a, b), lanes); m; m &= m - 1)
      Test(page, q + static_cast<size_t>(__builtin_ctz(m)), lanes[__builtin_ctz(m)], out);
    for (unsigned m = Passing(b, TwoOn(b, c), lanes); m; m &= m - 1)
      Test(page, q + 8 + static_cast<size_t>(__builtin_ctz(m)), lanes[__builtin_ctz(m)], out);
    a = c;
  }
  return q;
}

}  // namespace ls
