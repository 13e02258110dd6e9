// The candidate filter's first stage with AVX2: 32 positions a step, each
// byte's buckets looked up by its two halves in 16-entry tables (one
// shuffle each), the four offsets' buckets combined, and the positions
// where a bucket is left appended for the exact test. Compiled for AVX2
// function by function, so that the program still runs where the processor
// lacks it; the filter calls it only where it has it.
#include <immintrin.h>

#include <bit>

#include "run/engine/candidate_filter.h"

namespace ls {
namespace {

struct Tables {
  __m256i lo, hi;
};

__attribute__((target("avx2"))) Tables Load(const uint8_t* lo, const uint8_t* hi) {
  return {_mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(lo))),
          _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(hi)))};
}

// The buckets whose rows may have, at this offset, the 32 bytes from p on.
__attribute__((target("avx2"))) __m256i Buckets(const Tables& t, const unsigned char* p) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i low = _mm256_and_si256(v, nibble);
  const __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
  return _mm256_and_si256(_mm256_shuffle_epi8(t.lo, low), _mm256_shuffle_epi8(t.hi, high));
}

// For each 8-bit mask, the places of its set bits, in order.
struct BitPlaces {
  uint8_t at[256][8];
};
constexpr BitPlaces MakeBitPlaces() {
  BitPlaces t{};
  for (unsigned m = 0; m < 256; ++m) {
    unsigned n = 0;
    for (unsigned b = 0; b < 8; ++b)
      if (m >> b & 1) t.at[m][n++] = static_cast<uint8_t>(b);
  }
  return t;
}
constexpr BitPlaces kBitPlaces = MakeBitPlaces();

// Writes the positions q + i of the set bits i of `pass` at `out`, eight at
// a time whatever the count, and returns how many there are: a branch per
// position would be mispredicted about as often as taken.
__attribute__((target("avx2"))) unsigned Positions(uint32_t pass, uint32_t q, uint32_t* out) {
  unsigned n = 0;
  for (unsigned j = 0; j < 32; j += 8) {
    const unsigned m = pass >> j & 0xFF;
    const __m128i places = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kBitPlaces.at[m]));
    const __m256i at =
        _mm256_add_epi32(_mm256_cvtepu8_epi32(places), _mm256_set1_epi32(static_cast<int>(q + j)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n), at);
    n += static_cast<unsigned>(std::popcount(m));
  }
  return n;
}

}  // namespace

// The loads of a step reach 35 bytes past its first position. Nothing is
// called in the loop, so that the tables stay in registers.
__attribute__((target("avx2"))) size_t CandidateFilter::FirstStageAvx2(
    const unsigned char* page, size_t from, size_t to, size_t end,
    std::vector<uint32_t>& out) const {
  constexpr size_t kStep = 32, kReach = kStep + 3;
  const Fingerprint& f = fingerprint_;
  const Tables t0 = Load(f.lo[0], f.hi[0]), t1 = Load(f.lo[1], f.hi[1]),
               t2 = Load(f.lo[2], f.hi[2]), t3 = Load(f.lo[3], f.hi[3]);
  const __m256i zero = _mm256_setzero_si256();
  // Passing positions gather here and go to `out` a block at a time.
  constexpr size_t kBlock = 512;
  uint32_t block[kBlock + kStep];
  size_t n = 0;
  size_t q = from;
  for (; q + kStep <= to && q + kReach <= end; q += kStep) {
    const unsigned char* p = page + q;
    const __m256i both = _mm256_and_si256(_mm256_and_si256(Buckets(t0, p), Buckets(t1, p + 1)),
                                          _mm256_and_si256(Buckets(t2, p + 2), Buckets(t3, p + 3)));
    const auto pass = ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(both, zero)));
    n += Positions(pass, static_cast<uint32_t>(q), block + n);
    if (n >= kBlock) {
      out.insert(out.end(), block, block + n);
      n = 0;
    }
  }
  out.insert(out.end(), block, block + n);
  return q;
}

}  // namespace ls
