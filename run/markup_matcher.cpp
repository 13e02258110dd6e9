/*
 * Turns the usable markup rows into two structures at construction: a trie whose nodes know the
 * lowest row beneath them, and pair tables with a hash set over the rows' first bytes.
 * FindCandidates runs the tables over a stretch of a page and lists positions that may start a
 * row; Match then walks the trie at one position and settles which row, if any, it is. The filter
 * may let a wrong position through but must not drop a right one, so both structures are built
 * from the same keys and compare through the same lower_ table. Nothing changes after the
 * constructor.
 */
#include "run/markup_matcher.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <map>

#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"

namespace ls {
namespace {

static_assert(std::endian::native == std::endian::little, "filter keys are read as little-endian words");

// Larger than any row number, so "no row" drops out of every std::min and comparison without a
// special case.
constexpr int32_t kNone = INT32_MAX;
constexpr uint32_t kDenseFrom = 9;  // children from which a node gets a full table
constexpr unsigned kHashBits = 16;

// The shift keeps the top 16 bits of the product, so the result is below 65536 and indexes
// long_keys_ directly.
uint32_t KeyHash(uint32_t key) { return (key * 0x9E3779B1u) >> (32 - kHashBits); }
// Two bytes as one little-endian index: the first in the low byte.
uint32_t Pair(const unsigned char* p) {
  uint16_t pair;
  std::memcpy(&pair, p, 2);
  return pair;
}
bool TestBit(const uint64_t* set, uint32_t i) { return (set[i >> 6] >> (i & 63)) & 1; }
void SetBit(std::vector<uint64_t>& set, uint32_t i) { set[i >> 6] |= uint64_t{1} << (i & 63); }

// A replacement cut to its length entry; a negative length writes nothing.
Bytes Cut(const Bytes& s, int32_t len) {
  // A length beyond the string takes the whole of it: with "abc", 10 gives "abc", 2 gives "ab" and
  // -1 gives nothing.
  return s.substr(0, static_cast<size_t>(std::clamp<int64_t>(len, 0, static_cast<int64_t>(s.size()))));
}

}  // namespace

MarkupMatcher::MarkupMatcher(const RunState& st) {
  for (int c = 0; c < 256; ++c) lower_[static_cast<size_t>(c)] = cp1251::Lower(static_cast<unsigned char>(c));
  // The shortest column sets the row count, so indexing by row below stays inside all four lists;
  // the cap keeps it inside the fixed length arrays.
  const size_t rows = std::min({st.MarkupSrc.size(), st.MarkupTrn.size(), st.MarkupKoi.size(),
                                st.MarkupMac.size(), static_cast<size_t>(kMaxMarkupRows)});
  const BytesList* columns[3] = {&st.MarkupTrn, &st.MarkupKoi, &st.MarkupMac};
  const std::array<int32_t, kMaxMarkupRows>* lengths[3] = {&st.LenTrn, &st.LenKoi, &st.LenMac};
  // Copied before the keys are made, because the keys are views into these strings; sources_ must
  // not change until both builds are done.
  sources_.assign(st.MarkupSrc.begin(), st.MarkupSrc.begin() + static_cast<std::ptrdiff_t>(rows));
  Keys keys;
  for (size_t i = 0; i < rows; ++i) {
    const int32_t len = st.LenSrc[i];
    const bool usable = len > 0 && static_cast<size_t>(len) <= kMarkupWindow &&
                        static_cast<size_t>(len) <= sources_[i].size();
    // Unusable rows get an entry too, here and in the lists below, so that a row number indexes
    // each of them alike.
    match_len_.push_back(usable ? static_cast<size_t>(len) : 0);
    if (usable) keys.emplace_back(BytesView(sources_[i]).substr(0, match_len_[i]), static_cast<int32_t>(i));
    for (size_t v = 0; v < 3; ++v) {
      replacements_[v].push_back(Cut((*columns[v])[i], (*lengths[v])[i]));
      status_tails_[v].push_back(usable ? Cat(" символы "_w, cp1251::Upper(sources_[i]), " заменены на "_w,
                                              cp1251::Upper(replacements_[v][i]))
                                        : Bytes());
    }
  }
  BuildTrie(keys);
  BuildFilter(keys);
}

void MarkupMatcher::BuildTrie(const Keys& keys) {
  struct Draft {
    std::map<unsigned char, uint32_t> kids;
    std::vector<int32_t> rows;
  };
  std::vector<Draft> draft(1);
  for (const auto& [key, row] : keys) {
    uint32_t n = 0;
    for (const char ch : key) {
      const auto b = static_cast<unsigned char>(ch);
      auto it = draft[n].kids.find(b);
      if (it == draft[n].kids.end()) {
        // Growing draft may move its elements, so draft[n] is looked up again afterwards instead
        // of being held by reference.
        draft.emplace_back();
        it = draft[n].kids.emplace(b, static_cast<uint32_t>(draft.size() - 1)).first;
      }
      n = it->second;
    }
    draft[n].rows.push_back(row);  // keys come in row order: lists stay ascending
  }
  // Breadth first, so that children come after their parents and a node's
  // children are numbered together.
  struct Pending {
    uint32_t node, draft;
  };
  std::vector<Pending> queue = {{0, 0}};
  nodes_.assign(1, Node{});
  for (size_t next = 0; next < queue.size(); ++next) {
    // Copied out, since the push_back below may reallocate the queue.
    const auto [id, d] = queue[next];
    nodes_[id].row = draft[d].rows.empty() ? kNone : draft[d].rows.front();
    nodes_[id].rows_at = static_cast<uint32_t>(row_lists_.size());
    nodes_[id].rows_count = static_cast<uint32_t>(draft[d].rows.size());
    row_lists_.insert(row_lists_.end(), draft[d].rows.begin(), draft[d].rows.end());
    std::vector<std::pair<unsigned char, uint32_t>> kids;
    for (const auto& [b, kid] : draft[d].kids) {
      Node child;
      child.label_at = static_cast<uint32_t>(labels_.size());
      uint32_t end = kid;
      // Folding stops at a node where a row ends or the path forks. With "<br>" as the only key,
      // the byte '<' leads to one node with the label "br>", and the trie has two nodes in all.
      while (draft[end].rows.empty() && draft[end].kids.size() == 1) {
        labels_.push_back(draft[end].kids.begin()->first);
        end = draft[end].kids.begin()->second;
      }
      child.label_len = static_cast<uint32_t>(labels_.size() - child.label_at);
      kids.emplace_back(b, static_cast<uint32_t>(nodes_.size()));
      queue.push_back({static_cast<uint32_t>(nodes_.size()), end});
      nodes_.push_back(child);
    }
    // Taken only now: adding the children may have reallocated nodes_ and would have left an
    // earlier reference dangling.
    Node& n = nodes_[id];
    if (kids.size() >= kDenseFrom) {
      n.dense = static_cast<int32_t>(dense_.size() / 256);
      dense_.resize(dense_.size() + 256, 0);
      for (const auto& [b, kid] : kids) dense_[static_cast<size_t>(n.dense) * 256 + b] = kid;
    } else {
      n.kids_at = static_cast<uint32_t>(kid_bytes_.size());
      n.kids_count = static_cast<uint32_t>(kids.size());
      for (const auto& [b, kid] : kids) {
        kid_bytes_.push_back(b);
        kid_nodes_.push_back(kid);
      }
    }
  }
  // One backward sweep gives the lowest row of every subtree.
  for (size_t i = nodes_.size(); i-- > 0;) {
    Node& n = nodes_[i];
    // Children have higher numbers than their parent, so going backward their values are final by
    // the time the parent reads them.
    n.best_below = n.row;
    for (uint32_t b = 0; b < 256; ++b)
      if (const uint32_t kid = Child(n, static_cast<unsigned char>(b)); kid != 0)
        n.best_below = std::min(n.best_below, nodes_[kid].best_below);
  }
}

void MarkupMatcher::BuildFilter(const Keys& keys) {
  std::array<std::vector<uint32_t>, 256> cases;  // every byte that lower-cases to b
  for (uint32_t c = 0; c < 256; ++c) cases[lower_[c]].push_back(c);
  std::vector<uint32_t> any_byte(256);
  for (uint32_t c = 0; c < 256; ++c) any_byte[c] = c;
  opens_.assign(65536, 0);
  follows_.assign(65536, 0);
  // One bit for each possible hash: 65536 bits in 1024 words.
  long_keys_.assign((size_t{1} << kHashBits) / 64, 0);
  // Sets the bits for every upper and lower case spelling of a pair. The index has the first byte
  // low, as Pair reads it from the page; the two must agree.
  const auto mark = [&](std::vector<uint8_t>& table, uint32_t x, const std::vector<uint32_t>& ys, uint8_t bits) {
    for (const uint32_t cx : cases[x])
      for (const uint32_t cy : ys) table[cx | cy << 8] |= bits;
  };
  for (const auto& key : keys) {
    const auto* s = reinterpret_cast<const unsigned char*>(key.first.data());
    if (key.first.size() == 1) {
      // Whatever follows a one-byte key, the pair must pass.
      mark(opens_, s[0], any_byte, kShort);
    } else if (key.first.size() < 4) {
      // A third byte is not checked here; Match rejects the position if it differs.
      mark(opens_, s[0], cases[s[1]], kShort);
    } else {
      // The remainder is 0 to 6, which leaves bit 7 to kShort. For the pair "<a" (0x613C) the hash
      // is 6684, the remainder 6 and the bucket 0x40.
      const auto bucket = static_cast<uint8_t>(1u << (KeyHash(s[0] | s[1] << 8) % 7));
      mark(opens_, s[0], cases[s[1]], bucket);
      mark(follows_, s[2], cases[s[3]], bucket);
      SetBit(long_keys_, KeyHash(s[0] | s[1] << 8 | s[2] << 16 | uint32_t{s[3]} << 24));
    }
  }
}

uint32_t MarkupMatcher::Child(const Node& n, unsigned char b) const {
  if (n.dense >= 0) return dense_[static_cast<size_t>(n.dense) * 256 + b];
  const unsigned char* bytes = kid_bytes_.data() + n.kids_at;
  for (uint32_t k = 0; k < n.kids_count; ++k)
    if (bytes[k] == b) return kid_nodes_[n.kids_at + k];
  return 0;  // the root is nobody's child
}

// Several rows may share one source, so when the lowest is excluded the next one in the list can
// still win. The mask needs an entry for every row listed here.
int MarkupMatcher::FirstAllowed(const Node& n, const RowMask& excluded) const {
  for (uint32_t k = 0; k < n.rows_count; ++k) {
    const int32_t row = row_lists_[n.rows_at + k];
    if (!excluded[static_cast<size_t>(row)]) return row;
  }
  return kNone;
}

int MarkupMatcher::Match(const unsigned char* page, size_t avail, const RowMask* excluded) const {
  if (nodes_.empty()) return -1;
  avail = std::min(avail, kMarkupWindow);
  // A longer match replaces a shorter one only if its row is lower. With row 3 "<b" and row 1
  // "<br>", the page "<BR>" gives 3 first and then 1; with the numbers swapped, the walk stops at
  // "<b" with 1.
  int32_t best = kNone;
  const Node* n = &nodes_[0];
  for (size_t d = 0; d < avail;) {
    const uint32_t kid = Child(*n, lower_[page[d++]]);
    if (kid == 0) break;
    n = &nodes_[kid];
    // best_below ignores exclusions, so it can only be too low: that costs extra steps but loses
    // no match.
    if (n->best_below >= best || d + n->label_len > avail) break;  // nothing lower further down
    const unsigned char* label = labels_.data() + n->label_at;
    // A mismatch inside a label ends the walk, but a shorter row found on the way still counts.
    for (uint32_t k = 0; k < n->label_len; ++k)
      if (lower_[page[d + k]] != label[k]) return best == kNone ? -1 : best;
    d += n->label_len;
    if (n->row < best) best = std::min(best, excluded ? FirstAllowed(*n, *excluded) : n->row);
  }
  return best == kNone ? -1 : best;
}

// Different words can share a hash, so a set bit means only "maybe"; a clear bit rules out every
// long row.
bool MarkupMatcher::ConfirmLong(const unsigned char* at) const {
  const uint32_t word = lower_[at[0]] | lower_[at[1]] << 8 | lower_[at[2]] << 16 | uint32_t{lower_[at[3]]} << 24;
  return TestBit(long_keys_.data(), KeyHash(word));
}

// Classifies a block of positions without branching, then confirms the
// hits. Every position reads four bytes.
void MarkupMatcher::Scan(const unsigned char* page, size_t from, size_t to, std::vector<uint32_t>& out) const {
  // The caller keeps `to` at least three bytes before the page's end, as the last position reads
  // up to to + 2.
  constexpr size_t kBlock = 64;
  const uint8_t* opens = opens_.data();
  const uint8_t* follows = follows_.data();
  uint8_t open[kBlock], follow[kBlock + 2];
  alignas(8) uint8_t hit[kBlock];
  for (size_t i = from; i < to; i += kBlock) {
    const size_t n = std::min(kBlock, to - i);
    const unsigned char* p = page + i;
    for (size_t j = 0; j < n; ++j) open[j] = opens[Pair(p + j)];
    for (size_t j = 2; j < n + 2; ++j) follow[j] = follows[Pair(p + j)];
    // Or-ing in kShort lets a short row pass whatever its third and fourth bytes are, while long
    // rows need a common bucket.
    for (size_t j = 0; j < n; ++j) hit[j] = static_cast<uint8_t>(open[j] & (follow[j + 2] | kShort));
    // A last block shorter than 64 leaves bytes of hit unset, and the loop below reads all of
    // them.
    std::fill(hit + n, hit + kBlock, uint8_t{0});
    for (size_t w = 0; w < kBlock; w += 8) {
      uint64_t word;
      std::memcpy(&word, hit + w, 8);
      while (word != 0) {
        // The lowest set bit lies in the earliest hit byte, which keeps `out` ascending. If only
        // hit[10] is 0x80, then w is 8, the bit is number 23, 23 / 8 is 2 and j is 10.
        const size_t j = w + static_cast<size_t>(std::countr_zero(word)) / 8;
        if ((hit[j] & kShort) || ConfirmLong(p + j)) out.push_back(static_cast<uint32_t>(i + j));
        // Clears the whole byte, since one position may have several bits set and must be listed
        // once.
        word &= ~(uint64_t{0xFF} << (8 * (j - w)));
      }
    }
  }
}

void MarkupMatcher::FindCandidates(const unsigned char* page, size_t from, size_t to, size_t end,
                                   std::vector<uint32_t>& out) const {
  // A lone root means no usable row; without this test the unfiltered tail would still be listed.
  if (nodes_.size() <= 1 || from >= to) return;
  // The filter reads four bytes; the last three positions of a page go
  // straight to the trie.
  const size_t scan_to = std::max(from, std::min(to, end >= 3 ? end - 3 : 0));
  Scan(page, from, scan_to, out);
  for (size_t q = scan_to; q < to; ++q) out.push_back(static_cast<uint32_t>(q));
}

}  // namespace ls
