#pragma once
// The markup matcher's first test at each position of a page: may a row
// start here? It looks at the bytes at the position in every letter case,
// so that the page needs no lower-casing, and never says no where a row
// starts.
//
// With AVX2 a cheap first stage passes 32 positions a step: the rows'
// first four bytes are spread over 8 buckets, and for each of the four
// offsets two 16-entry tables, looked up by the low and the high half of
// the page's byte, give the buckets whose rows may have that byte there
// (every letter case included). A position goes on only when one bucket
// takes all four of its bytes; most text fails at once. The few that pass
// get the exact test below.
//
// With AVX-512 (VBMI) the same buckets are looked up 64 positions a step,
// by the whole byte in exact 256-entry tables (two 128-entry permutes and
// a blend by the byte's top bit), so that only the bytes a bucket's rows
// have pass, not every byte whose two halves each occur in some row.
//
// The rows of 4 bytes or more are spread over 7 buckets by their first
// pair; for each pair, the low byte of pairs_ holds the buckets of the rows
// that start with it and the high byte those whose third and fourth bytes it
// is, so a position passes when its pair and the pair two bytes on share a
// bucket (one 16-bit table lookup per position). Bit 7 of the low byte marks
// a shorter row starting with the pair (a one-byte row marks every pair that
// starts with it). The long rows' hits are then confirmed by a hash of their
// first four bytes, lower-cased.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bytes.h"
#include "run/engine/simd_path.h"

namespace ls {

class CandidateFilter {
 public:
  // keys: the rows' sources as they are matched (lower case, 1 to 255
  // bytes); lower: the lower-casing they were made with.
  void Build(const std::vector<BytesView>& keys, const std::array<unsigned char, 256>& lower);

  // Appends to `out`, in order, every position in [from, to) at which a key
  // may start (a superset of those where one does). A position's test reads
  // its byte and the three after it: the page's bytes end at `end`, and to
  // + 3 <= end.
  void Scan(const unsigned char* page, size_t from, size_t to, size_t end,
            std::vector<uint32_t>& out) const;

  // The best build this processor runs, unless a test asks for another.
  SimdPath Path() const { return path_; }
  void SetPath(SimdPath p) { path_ = Runnable(p); }

 private:
  static constexpr uint8_t kShort = 0x80;

  // Appends the positions from `from` on that pass the first stage, while
  // its loads stay inside the page; returns where it stopped.
  size_t FirstStageAvx2(const unsigned char* page, size_t from, size_t to, size_t end,
                        std::vector<uint32_t>& out) const;
  size_t FirstStageAvx512(const unsigned char* page, size_t from, size_t to, size_t end,
                          std::vector<uint32_t>& out) const;
  // Keeps, of out[first...], the positions that pass the exact test.
  void KeepExact(const unsigned char* page, size_t first, std::vector<uint32_t>& out) const;
  void ScanScalar(const unsigned char* page, size_t from, size_t to,
                  std::vector<uint32_t>& out) const;
  void Test(const unsigned char* page, size_t q, uint32_t hit, std::vector<uint32_t>& out) const;
  bool ConfirmLong(const unsigned char* at) const;

  // The first stage's tables: bit k of lo[i][n] says that a row of bucket
  // k may have a byte whose low half is n at offset i, hi_ the same for the
  // high half. A short row takes every byte at the offsets past its end.
  // bytes[i][c]: the buckets whose rows may have byte c at offset i,
  // exactly.
  struct Fingerprint {
    alignas(16) uint8_t lo[4][16];
    alignas(16) uint8_t hi[4][16];
    alignas(64) uint8_t bytes[4][256];
  };
  void BuildFingerprint(const std::vector<BytesView>& keys,
                        const std::array<std::vector<uint32_t>, 256>& cases);

  SimdPath path_ = BestSimdPath();
  Fingerprint fingerprint_{};
  std::array<unsigned char, 256> lower_{};
  // 65536 entries and one more, so that a 32-bit load at any entry stays
  // inside.
  std::vector<uint16_t> pairs_;
  std::vector<uint64_t> long_keys_;
};

}  // namespace ls
