#pragma once
// The markup table compiled once per run for the byte loop: a trie over the
// source strings that yields the lowest matching row at a position, and a
// filter on a row's first bytes (in every letter case, so that the page
// needs no lower-casing) that lets the loop pass over text where no row can
// start without walking the trie at every byte.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bytes.h"
#include "run/run_state.h"

namespace ls {

// The bytes a page is compared through: at most this many from a position.
constexpr size_t kMarkupWindow = 255;

// Rows left out of the search for one page (the start page's own name):
// indexed by row, non-zero when excluded.
using RowMask = std::vector<char>;

class MarkupMatcher {
 public:
  // Reads rows 0 to min(row count, 1001) - 1. A row takes part when its
  // LenSrc is 1 to 255 and no more than its source holds; the first LenSrc
  // bytes are what it matches. Replacements are cut to their Len entry.
  explicit MarkupMatcher(const RunState& st);

  size_t Rows() const { return sources_.size(); }

  // The lowest row, not excluded, whose source equals the lower-cased
  // first bytes of `page` (the page from the current position; `avail`
  // bytes are left in it, and at most the window is looked at); -1 when
  // none.
  int Match(const unsigned char* page, size_t avail, const RowMask* excluded) const;

  // Appends to `out`, in order, every position in [from, to) at which a
  // row may start (a superset of those where one does). The page's bytes
  // end at `end`, which is never read.
  void FindCandidates(const unsigned char* page, size_t from, size_t to, size_t end,
                      std::vector<uint32_t>& out) const;

  size_t MatchLength(int row) const { return match_len_[static_cast<size_t>(row)]; }
  BytesView Replacement(int row, int variant) const {
    return replacements_[static_cast<size_t>(variant)][static_cast<size_t>(row)];
  }
  // The row's whole source string, as the table holds it.
  const Bytes& Source(int row) const { return sources_[static_cast<size_t>(row)]; }
  // The end of a replacement's status line: " символы SRC заменены на REP".
  const Bytes& StatusTail(int row, int variant) const {
    return status_tails_[static_cast<size_t>(variant)][static_cast<size_t>(row)];
  }

 private:
  // A node of the trie with its chain of single children folded in: after
  // the byte that leads to it, label_len bytes at label_at in labels_
  // must follow before its rows and children.
  struct Node {
    int32_t row = -1;         // lowest row ending here
    int32_t best_below = -1;  // lowest row ending here or deeper
    uint32_t label_at = 0;
    uint32_t label_len = 0;
    uint32_t rows_at = 0;     // every row ending here, ascending, in row_lists_
    uint32_t rows_count = 0;
    uint32_t kids_at = 0;     // children in kid_bytes_/kid_nodes_, or
    uint32_t kids_count = 0;
    int32_t dense = -1;       // a 256-entry table in dense_ for wide nodes
  };

  using Keys = std::vector<std::pair<BytesView, int32_t>>;
  void BuildTrie(const Keys& keys);
  void BuildFilter(const Keys& keys);
  uint32_t Child(const Node& n, unsigned char b) const;
  int FirstAllowed(const Node& n, const RowMask& excluded) const;
  void Scan(const unsigned char* page, size_t from, size_t to, std::vector<uint32_t>& out) const;
  bool ConfirmLong(const unsigned char* at) const;

  std::array<unsigned char, 256> lower_{};  // code-page-aware, as the sources are
  BytesList sources_;
  std::vector<size_t> match_len_;
  std::array<BytesList, 3> replacements_;
  std::array<BytesList, 3> status_tails_;

  std::vector<Node> nodes_;  // node 0 is the root; children come after parents
  std::vector<unsigned char> labels_;
  std::vector<unsigned char> kid_bytes_;
  std::vector<uint32_t> kid_nodes_;
  std::vector<uint32_t> dense_;
  std::vector<int32_t> row_lists_;

  // The filter, over the pair of bytes at each position, in every letter
  // case. The rows of 4 bytes or more are spread over 7 buckets by their
  // first pair: opens_[pair] has the buckets of the rows that start with
  // the pair, follows_[pair] those whose third and fourth bytes it is, so a
  // position passes when the two share a bucket; bit 7 of opens_ marks a
  // shorter row starting there. The long rows' hits are then confirmed by a
  // hash of their first four bytes, lower-cased.
  static constexpr uint8_t kShort = 0x80;
  std::vector<uint8_t> opens_, follows_;
  std::vector<uint64_t> long_keys_;
};

}  // namespace ls
