/*
 * Finds the positions of a page where one of a set of keys may start, whatever the letter case.
 * Build turns the keys into a table over byte pairs and a hashed set of four-byte starts, and must
 * run before Scan, which tests positions against them and appends the survivors in rising order. A
 * survivor is only a candidate: hashes can collide, and key bytes past the fourth are never looked
 * at.
 */
#include "run/candidate_filter.h"

#include <bit>
#include <cstring>

namespace ls {
namespace {

static_assert(std::endian::native == std::endian::little,
              "filter keys are read as little-endian words");

constexpr unsigned kHashBits = 16;

uint32_t Hash(uint32_t key) { return (key * 0x9E3779B1u) >> (32 - kHashBits); }
// Two bytes as one little-endian index: the first in the low byte.
uint32_t Pair(const unsigned char* p) {
  uint16_t pair;
  std::memcpy(&pair, p, 2);
  return pair;
}
bool TestBit(const uint64_t* set, uint32_t i) { return (set[i >> 6] >> (i & 63)) & 1; }
void SetBit(std::vector<uint64_t>& set, uint32_t i) { set[i >> 6] |= uint64_t{1} << (i & 63); }

}  // namespace

// Keys must be lower-cased by the same table and not empty: a byte that nothing lower-cases to has
// no cases, so a key starting with it would mark nothing.
void CandidateFilter::Build(const std::vector<BytesView>& keys,
                            const std::array<unsigned char, 256>& lower) {
  lower_ = lower;
  std::array<std::vector<uint32_t>, 256> cases;  // every byte that lower-cases to b
  for (uint32_t c = 0; c < 256; ++c) cases[lower_[c]].push_back(c);
  std::vector<uint32_t> any_byte(256);
  for (uint32_t c = 0; c < 256; ++c) any_byte[c] = c;
  pairs_.assign(65536 + 1, 0);
  long_keys_.assign((size_t{1} << kHashBits) / 64, 0);
  const auto mark = [&](uint32_t x, const std::vector<uint32_t>& ys, uint16_t bits) {
    for (const uint32_t cx : cases[x])
      for (const uint32_t cy : ys) pairs_[cx | cy << 8] |= bits;
  };
  for (const BytesView key : keys) {
    const auto* s = reinterpret_cast<const unsigned char*>(key.data());
    if (key.size() == 1) {
      mark(s[0], any_byte, kShort);
    } else if (key.size() < 4) {
      // The third byte of a three-byte key goes untested.
      mark(s[0], cases[s[1]], kShort);
    } else {
      // Buckets 0 to 6 leave bit 7 to kShort. A key in bucket 3 marks its first pair with 0x08 and
      // its second with 0x0800, so shifting the entry found two positions on right by 8 lines the
      // two up.
      const auto bucket = static_cast<uint16_t>(1u << (Hash(s[0] | s[1] << 8) % 7));
      mark(s[0], cases[s[1]], bucket);
      mark(s[2], cases[s[3]], static_cast<uint16_t>(bucket << 8));
      SetBit(long_keys_, Hash(s[0] | s[1] << 8 | s[2] << 16 | uint32_t{s[3]} << 24));
    }
  }
}

void CandidateFilter::Scan(const unsigned char* page, size_t from, size_t to, size_t end,
                           std::vector<uint32_t>& out) const {
  if (from >= to) return;
  // The AVX2 scan returns the first position it left undone, and the scalar scan finishes from
  // there.
  if (path_ == SimdPath::kAvx2) from = ScanAvx2(page, from, to, end, out);
  ScanScalar(page, from, to, out);
}

bool CandidateFilter::ConfirmLong(const unsigned char* at) const {
  const uint32_t word =
      lower_[at[0]] | lower_[at[1]] << 8 | lower_[at[2]] << 16 | uint32_t{lower_[at[3]]} << 24;
  return TestBit(long_keys_.data(), Hash(word));
}

void CandidateFilter::Test(const unsigned char* page, size_t q, uint32_t hit,
                           std::vector<uint32_t>& out) const {
  if ((hit & 0xFF) && ((hit & kShort) || ConfirmLong(page + q)))
    out.push_back(static_cast<uint32_t>(q));
}

// One table lookup per position, two positions per branch; a hit is rare
// enough for the branch to be predicted.
void CandidateFilter::ScanScalar(const unsigned char* page, size_t from, size_t to,
                                 std::vector<uint32_t>& out) const {
  // The lookups below read as far as page[to + 2], so the three bytes from `to` on must be
  // readable.
  if (from >= to) return;
  const uint16_t* pairs = pairs_.data();
  uint32_t here = pairs[Pair(page + from)], next = pairs[Pair(page + from + 1)];
  size_t q = from;
  for (; q + 2 <= to; q += 2) {
    const uint32_t ahead = pairs[Pair(page + q + 2)], beyond = pairs[Pair(page + q + 3)];
    const uint32_t hit0 = here & ((ahead >> 8) | kShort), hit1 = next & ((beyond >> 8) | kShort);
    if ((hit0 | hit1) & 0xFF) {
      Test(page, q, hit0, out);
      Test(page, q + 1, hit1, out);
    }
    here = ahead;
    next = beyond;
  }
  if (q < to) Test(page, q, here & ((pairs[Pair(page + q + 2)] >> 8) | kShort), out);
}

}  // namespace ls
