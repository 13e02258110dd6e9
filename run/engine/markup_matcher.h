#pragma once
// The markup table compiled once per run for the byte loop: a trie over the
// source strings that yields the lowest matching row at a position, and a
// filter on a row's first bytes (in every letter case, so that the page
// needs no lower-casing) that lets the loop pass over text where no row can
// start without walking the trie at every byte.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bytes.h"
#include "run/engine/candidate_filter.h"
#include "state/markup_table.h"

namespace ls {

// The bytes a page is compared through: at most this many from a position.
constexpr size_t kMarkupWindow = 255;

// The byte loop's buffers and its cache of status lines, kept from page to
// page of a run so that a page, however small, does not allocate them
// again (run/markup_engine.cpp owns what is in them). They go with the
// matcher, which each worker has its own copy of; a copy starts without.
struct PageBuffers;
class PageBuffersSlot {
 public:
  PageBuffersSlot();
  PageBuffersSlot(const PageBuffersSlot&);
  PageBuffersSlot& operator=(const PageBuffersSlot&) { return *this; }
  ~PageBuffersSlot();
  // Made at the first page.
  PageBuffers& Get(size_t rows);

 private:
  std::unique_ptr<PageBuffers> buffers_;
};

// Rows left out of the search for one page (the start page's own name):
// indexed by row, non-zero when excluded.
using RowMask = std::vector<char>;

class MarkupMatcher {
 public:
  // A row takes part when its source length is 1 to 255 and no more than
  // its source holds; the first that many bytes are what it matches.
  // Replacements are cut to their lengths.
  explicit MarkupMatcher(const MarkupTable& table);

  size_t Rows() const { return sources_.size(); }

  // The lowest row, not excluded, whose source equals the lower-cased
  // first bytes of `page` (the page from the current position; `avail`
  // bytes are left in it, and at most the window and the byte after a
  // page name are looked at); -1 when none. A page-name row matches only
  // when `names` is set and the byte after it is not a name byte (see
  // run/name_boundary.h); the caller decides by the bytes before the
  // position. With `decided_by`, also tells how many of the first bytes
  // decided the result alone: any page that starts with the same bytes
  // gives the same row; 0 when the bytes left in the page had a say.
  int Match(const unsigned char* page, size_t avail, const RowMask* excluded, bool names,
            size_t* decided_by = nullptr) const;

  // Match with page names allowed, remembering the rows found by the bytes
  // that decided them: pages repeat their links, and a remembered row costs
  // a fraction of a walk through the trie. The start page's exclusions
  // bypass the memo.
  int FindRow(const unsigned char* page, size_t avail, const RowMask* excluded);

  // Asks the processor for the memo's slots that FindRow will look at for
  // `page`, so that they are in the cache when it comes there: the byte
  // loop calls it a candidate ahead, as the slots are spread over the memo
  // and the variants' output pushes them out of the cache between uses.
  void PrefetchRow(const unsigned char* page, size_t avail) const;

  bool IsFileNameRow(int row) const { return out_[static_cast<size_t>(row)].file_name; }

  // Appends to `out`, in order, every position in [from, to) at which a
  // row may start (a superset of those where one does). The page's bytes
  // end at `end`, which is never read.
  void FindCandidates(const unsigned char* page, size_t from, size_t to, size_t end,
                      std::vector<uint32_t>& out) const;

  // The byte loop's buffers for this matcher's pages, one page at a time.
  PageBuffers& Buffers() { return buffers_.Get(Rows()); }

  // The build of the vectorised loops the engine runs with this table: the
  // filter's here, the KOI8-R conversion's in the byte loop. The best the
  // processor has, unless a test forces another.
  SimdPath Simd() const { return filter_.Path(); }
  void SetSimd(SimdPath p) { filter_.SetPath(p); }

  size_t MatchLength(int row) const { return out_[static_cast<size_t>(row)].match_len; }
  BytesView Replacement(int row, int variant) const {
    const RowOut& r = out_[static_cast<size_t>(row)];
    const auto v = static_cast<size_t>(variant);
    return BytesView(replacement_bytes_.data() + r.at[v], r.len[v]);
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
  // must follow before its rows and children. Its children are the
  // kid_count nodes from first_kid on, in the order of the bytes that lead
  // to them (lead_[child]), so that a step costs no hashing and touches
  // little memory.
  struct Node {
    int32_t row;         // lowest row ending here
    int32_t best_below;  // lowest row ending here or deeper
    uint32_t label_at;
    uint32_t label_len;
    uint32_t first_kid;
    uint32_t kid_count;
  };

  using Keys = std::vector<std::pair<BytesView, int32_t>>;
  void BuildTrie(const Keys& keys);
  // Inlined: the walk takes a step per byte.
  [[gnu::always_inline]] inline uint32_t Child(uint32_t node, unsigned char b) const;
  // How many of the label's len bytes the lower-cased page (avail bytes
  // left) agrees with.
  [[gnu::always_inline]] inline uint32_t Agreeing(const unsigned char* page, size_t avail,
                                                  const unsigned char* label, uint32_t len) const;
  // The lowest row ending at the node that may match: not excluded, and a
  // page name only when `names_fit`.
  int32_t FirstAllowed(uint32_t node, const RowMask* excluded, bool names_fit) const;

  std::array<unsigned char, 256> lower_{};  // code-page-aware, as the sources are
  BytesList sources_;
  // What a match of the row needs, in one place: a match costs a cache
  // miss or two, not one per column. The three replacements lie side by
  // side in replacement_bytes_.
  struct RowOut {
    uint32_t at[3];
    uint32_t len[3];
    uint32_t match_len;
    bool file_name;  // a page-name row
  };
  std::vector<RowOut> out_;
  Bytes replacement_bytes_;
  std::vector<char> node_has_name_;  // by node: a page-name row ends there
  std::array<BytesList, 3> status_tails_;

  std::vector<Node> nodes_;  // node 0 is the root; children come after parents
  std::vector<unsigned char> labels_;
  std::vector<unsigned char> lead_;  // by node: the byte that leads to it
  std::array<uint32_t, 256> root_kids_{};
  // Every row ending at a node, ascending: row_lists_[row_ranges_[n]...].
  std::vector<std::pair<uint32_t, uint32_t>> row_ranges_;
  std::vector<int32_t> row_lists_;

  CandidateFilter filter_;

  // The memo: slots found by the first eight bytes at a position or by the
  // first twelve, each holding the bytes that decided its row.
  struct Remembered {
    int32_t row = -1;
    uint8_t len = 0;  // 0: empty
    unsigned char bytes[43];
  };
  static bool Holds(const Remembered& slot, const unsigned char* page, size_t avail, uint64_t key);
  // The slots found by the first eight bytes and by the first twelve
  // (`avail` >= 12).
  static size_t ShortSlot(uint64_t key);
  static size_t LongSlot(uint64_t key, const unsigned char* page);
  static constexpr unsigned kMemoBits = 12;
  static constexpr size_t kLongMemoKey = 12;
  std::vector<Remembered> memo_;
  // Look-ups counted in trials of kMemoTrial: fewer than a quarter hits,
  // and the next kMemoRest walks go without the memo.
  static constexpr uint32_t kMemoTrial = 32, kMemoRest = 256;
  uint32_t memo_tried_ = 0, memo_hits_ = 0, memo_rest_ = 0;

  PageBuffersSlot buffers_;
};

}  // namespace ls
