#include "run/engine/candidate_filter.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cstring>
#include <map>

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

// How often a byte stands in a page, roughly: Russian and English letters
// as often as in prose (per mille), blanks and markup's signs often,
// capitals seldom. The buckets are chosen so that text seldom passes.
double TextWeight(unsigned c) {
  // а to я
  static constexpr uint8_t kRussian[32] = {80, 16, 45, 17,  30, 85, 9,  17, 74, 12, 35,
                                           44, 32, 67, 110, 28, 47, 55, 63, 26, 3,  10,
                                           5,  14, 7,  4,   1,  19, 17, 3,  6,  20};
  // a to z
  static constexpr uint8_t kEnglish[26] = {82, 15, 28, 43, 127, 22, 20, 61, 70, 2,  8, 40, 24,
                                           67, 75, 19, 1,  60,  63, 91, 28, 10, 24, 2, 20, 1};
  if (c >= 0xE0) return kRussian[c - 0xE0];
  if (c >= 'a' && c <= 'z') return kEnglish[c - 'a'];
  if (c >= 0xC0) return kRussian[c - 0xC0] / 10.0;
  if (c >= 'A' && c <= 'Z') return kEnglish[c - 'A'] / 10.0;
  if (c == ' ') return 150;
  if (c == '\r' || c == '\n' || c == '\t' || (c > ' ' && c < 0x7F)) return 10;
  return c >= 0x80 ? 1 : 0;
}

// The bytes one bucket takes at each offset, as the two halves' sets: low
// halves in the low 16 bits, high halves above.
using Halves = std::array<uint32_t, 4>;
// The same exactly: the bytes at each offset.
using ByteSets = std::array<std::bitset<256>, 4>;

// The share of text a bucket lets through, offsets taken as independent.
double Share(const Halves& h, const std::array<double, 256>& weight, double total) {
  double share = 1;
  for (const uint32_t sets : h) {
    double in = 0;
    for (unsigned hi = 0; hi < 16; ++hi)
      if (sets >> (16 + hi) & 1)
        for (unsigned lo = 0; lo < 16; ++lo)
          if (sets >> lo & 1) in += weight[hi << 4 | lo];
    share *= in / total;
  }
  return share;
}

}  // namespace

void CandidateFilter::Build(const std::vector<BytesView>& keys,
                            const std::array<unsigned char, 256>& lower) {
  lower_ = lower;
  std::array<std::vector<uint32_t>, 256> cases;  // every byte that lower-cases to b
  for (uint32_t c = 0; c < 256; ++c) cases[lower_[c]].push_back(c);
  BuildFingerprint(keys, cases);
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
      mark(s[0], cases[s[1]], kShort);
    } else {
      const auto bucket = static_cast<uint16_t>(1u << (Hash(s[0] | s[1] << 8) % 7));
      mark(s[0], cases[s[1]], bucket);
      mark(s[2], cases[s[3]], static_cast<uint16_t>(bucket << 8));
      SetBit(long_keys_, Hash(s[0] | s[1] << 8 | s[2] << 16 | uint32_t{s[3]} << 24));
    }
  }
}

// Rows that share their first bytes in every case count once; the widest
// go first, each into the bucket whose share of text it raises least.
void CandidateFilter::BuildFingerprint(const std::vector<BytesView>& keys,
                                       const std::array<std::vector<uint32_t>, 256>& cases) {
  // The bytes themselves too, for the exact tables: rows whose halves
  // agree share a bucket, and their bytes join.
  std::map<Halves, ByteSets> distinct;
  for (const BytesView key : keys) {
    Halves h;
    h.fill(0xFFFFFFFF);  // past a short row's end: any byte
    ByteSets b;
    for (std::bitset<256>& at : b) at.set();
    for (size_t i = 0; i < std::min<size_t>(key.size(), 4); ++i) {
      h[i] = 0;
      b[i].reset();
      for (const uint32_t c : cases[static_cast<unsigned char>(key[i])]) {
        h[i] |= 1u << (c & 15) | 1u << (16 + (c >> 4));
        b[i].set(c);
      }
    }
    ByteSets& joined = distinct[h];
    for (size_t i = 0; i < 4; ++i) joined[i] |= b[i];
  }
  std::array<double, 256> weight;
  double total = 0;
  for (unsigned c = 0; c < 256; ++c) total += weight[c] = TextWeight(c);
  std::vector<std::pair<double, Halves>> order;
  for (const auto& [h, bytes] : distinct) order.emplace_back(Share(h, weight, total), h);
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });

  constexpr size_t kBuckets = 8;
  std::array<Halves, kBuckets> bucket{};
  std::array<ByteSets, kBuckets> bucket_bytes{};
  std::array<double, kBuckets> share{};
  for (const auto& [own, h] : order) {
    size_t best = 0;
    double best_rise = 0;
    Halves best_union{};
    for (size_t b = 0; b < kBuckets; ++b) {
      Halves joined;
      for (size_t i = 0; i < 4; ++i) joined[i] = bucket[b][i] | h[i];
      const double rise = Share(joined, weight, total) - share[b];
      if (b == 0 || rise < best_rise) {
        best = b;
        best_rise = rise;
        best_union = joined;
      }
    }
    bucket[best] = best_union;
    share[best] += best_rise;
    const ByteSets& bytes = distinct[h];
    for (size_t i = 0; i < 4; ++i) bucket_bytes[best][i] |= bytes[i];
  }
  fingerprint_ = {};
  for (size_t b = 0; b < kBuckets; ++b)
    for (size_t i = 0; i < 4; ++i)
      for (unsigned n = 0; n < 16; ++n) {
        if (bucket[b][i] >> n & 1) fingerprint_.lo[i][n] |= static_cast<uint8_t>(1u << b);
        if (bucket[b][i] >> (16 + n) & 1) fingerprint_.hi[i][n] |= static_cast<uint8_t>(1u << b);
      }
  for (size_t b = 0; b < kBuckets; ++b)
    for (size_t i = 0; i < 4; ++i)
      for (unsigned c = 0; c < 256; ++c)
        if (bucket_bytes[b][i][c]) fingerprint_.bytes[i][c] |= static_cast<uint8_t>(1u << b);
}

void CandidateFilter::Scan(const unsigned char* page, size_t from, size_t to, size_t end,
                           std::vector<uint32_t>& out) const {
  if (from >= to) return;
  if (path_ >= SimdPath::kAvx2) {
    const size_t first = out.size();
    from = path_ == SimdPath::kAvx512 ? FirstStageAvx512(page, from, to, end, out)
                                      : FirstStageAvx2(page, from, to, end, out);
    KeepExact(page, first, out);
  }
  ScanScalar(page, from, to, out);
}

bool CandidateFilter::ConfirmLong(const unsigned char* at) const {
  const uint32_t word =
      lower_[at[0]] | lower_[at[1]] << 8 | lower_[at[2]] << 16 | uint32_t{lower_[at[3]]} << 24;
  return TestBit(long_keys_.data(), Hash(word));
}

// Without a branch per position: the first stage lets through many that
// fail here, and which ones is hard to predict.
void CandidateFilter::KeepExact(const unsigned char* page, size_t first,
                                std::vector<uint32_t>& out) const {
  const uint16_t* pairs = pairs_.data();
  size_t kept = first;
  for (size_t i = first; i < out.size(); ++i) {
    const uint32_t q = out[i];
    const uint32_t hit = pairs[Pair(page + q)] & ((pairs[Pair(page + q + 2)] >> 8) | kShort);
    out[kept] = q;
    kept += ((hit & 0xFF) != 0) & (((hit & kShort) != 0) | ConfirmLong(page + q));
  }
  out.resize(kept);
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
