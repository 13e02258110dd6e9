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

constexpr int32_t kNone = INT32_MAX;
constexpr uint32_t kDenseFrom = 9;  // children from which a node gets a full table
constexpr unsigned kHashBits = 16;

uint32_t KeyHash(uint32_t key) { return (key * 0x9E3779B1u) >> (32 - kHashBits); }
uint32_t Pair(const unsigned char* p) { return p[0] | (uint32_t{p[1]} << 8); }
uint64_t TestBit(const uint64_t* set, uint32_t i) { return (set[i >> 6] >> (i & 63)) & 1; }
void SetBit(std::vector<uint64_t>& set, uint32_t i) { set[i >> 6] |= uint64_t{1} << (i & 63); }

// A replacement cut to its length entry; a negative length writes nothing.
Bytes Cut(const Bytes& s, int32_t len) {
  return s.substr(0, static_cast<size_t>(std::clamp<int64_t>(len, 0, static_cast<int64_t>(s.size()))));
}

}  // namespace

MarkupMatcher::MarkupMatcher(const RunState& st) {
  for (int c = 0; c < 256; ++c) lower_[static_cast<size_t>(c)] = cp1251::Lower(static_cast<unsigned char>(c));
  const size_t rows = std::min({st.MarkupSrc.size(), st.MarkupTrn.size(), st.MarkupKoi.size(),
                                st.MarkupMac.size(), static_cast<size_t>(kMaxMarkupRows)});
  const BytesList* columns[3] = {&st.MarkupTrn, &st.MarkupKoi, &st.MarkupMac};
  const std::array<int32_t, kMaxMarkupRows>* lengths[3] = {&st.LenTrn, &st.LenKoi, &st.LenMac};
  sources_.assign(st.MarkupSrc.begin(), st.MarkupSrc.begin() + static_cast<std::ptrdiff_t>(rows));
  Keys keys;
  for (size_t i = 0; i < rows; ++i) {
    const int32_t len = st.LenSrc[i];
    const bool usable = len > 0 && static_cast<size_t>(len) <= kMarkupWindow &&
                        static_cast<size_t>(len) <= sources_[i].size();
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
        draft.emplace_back();
        it = draft[n].kids.emplace(b, static_cast<uint32_t>(draft.size() - 1)).first;
      }
      n = it->second;
    }
    draft[n].rows.push_back(row);  // keys come in row order: lists stay ascending
  }
  nodes_.assign(draft.size(), Node{});
  for (size_t i = 0; i < draft.size(); ++i) {
    Node& n = nodes_[i];
    n.row = draft[i].rows.empty() ? kNone : draft[i].rows.front();
    n.rows_at = static_cast<uint32_t>(row_lists_.size());
    n.rows_count = static_cast<uint32_t>(draft[i].rows.size());
    row_lists_.insert(row_lists_.end(), draft[i].rows.begin(), draft[i].rows.end());
    if (draft[i].kids.size() >= kDenseFrom) {
      n.dense = static_cast<int32_t>(dense_.size() / 256);
      dense_.resize(dense_.size() + 256, 0);
      for (const auto& [b, kid] : draft[i].kids) dense_[static_cast<size_t>(n.dense) * 256 + b] = kid;
    } else {
      n.kids_at = static_cast<uint32_t>(kid_bytes_.size());
      n.kids_count = static_cast<uint32_t>(draft[i].kids.size());
      for (const auto& [b, kid] : draft[i].kids) {
        kid_bytes_.push_back(b);
        kid_nodes_.push_back(kid);
      }
    }
  }
  // Children are created after their parents: one backward sweep gives the
  // lowest row of every subtree.
  for (size_t i = draft.size(); i-- > 0;) {
    int32_t best = nodes_[i].row;
    for (const auto& [b, kid] : draft[i].kids) best = std::min(best, nodes_[kid].best_below);
    nodes_[i].best_below = best;
  }
}

void MarkupMatcher::BuildFilter(const Keys& keys) {
  if (keys.empty()) return;
  key_bytes_ = 4;
  for (const auto& key : keys) key_bytes_ = std::min(key_bytes_, key.first.size());
  std::array<std::vector<uint32_t>, 256> cases;  // every byte that lower-cases to b
  for (uint32_t c = 0; c < 256; ++c) cases[lower_[c]].push_back(c);
  first_pairs_.assign(65536 / 64, 0);
  last_pairs_.assign(65536 / 64, 0);
  keys_seen_.assign((size_t{1} << kHashBits) / 64, 0);
  const size_t k = key_bytes_;
  for (const auto& key : keys) {
    const auto* s = reinterpret_cast<const unsigned char*>(key.first.data());
    if (k == 1) {
      for (const uint32_t x : cases[s[0]]) SetBit(first_pairs_, x);
      continue;
    }
    for (const uint32_t x : cases[s[0]])
      for (const uint32_t y : cases[s[1]]) SetBit(first_pairs_, x | y << 8);
    for (const uint32_t x : cases[s[k - 2]])
      for (const uint32_t y : cases[s[k - 1]]) SetBit(last_pairs_, x | y << 8);
    uint32_t word = 0;
    for (size_t j = 0; j < k; ++j) word |= uint32_t{s[j]} << (8 * j);
    SetBit(keys_seen_, KeyHash(word));
  }
}

uint32_t MarkupMatcher::Child(const Node& n, unsigned char b) const {
  if (n.dense >= 0) return dense_[static_cast<size_t>(n.dense) * 256 + b];
  const unsigned char* bytes = kid_bytes_.data() + n.kids_at;
  for (uint32_t k = 0; k < n.kids_count; ++k)
    if (bytes[k] == b) return kid_nodes_[n.kids_at + k];
  return 0;  // the root is nobody's child
}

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
  int32_t best = kNone;
  const Node* n = &nodes_[0];
  for (size_t d = 0; d < avail; ++d) {
    const uint32_t kid = Child(*n, lower_[page[d]]);
    if (kid == 0) break;
    n = &nodes_[kid];
    if (n->best_below >= best) break;  // nothing lower further down
    if (n->row < best) best = std::min(best, excluded ? FirstAllowed(*n, *excluded) : n->row);
  }
  return best == kNone ? -1 : best;
}

template <size_t K>
bool MarkupMatcher::Confirm(const unsigned char* at) const {
  if constexpr (K <= 2) {
    return true;  // the pair test was exact
  } else {
    uint32_t word = 0;
    for (size_t j = 0; j < K; ++j) word |= uint32_t{lower_[at[j]]} << (8 * j);
    return TestBit(keys_seen_.data(), KeyHash(word));
  }
}

// Tests 64 positions at a time without branching, then confirms the hits.
template <size_t K>
size_t MarkupMatcher::Scan(const unsigned char* page, size_t from, size_t to) const {
  const uint64_t* first = first_pairs_.data();
  const uint64_t* last = last_pairs_.data();
  for (size_t i = from; i < to;) {
    const size_t n = std::min<size_t>(64, to - i);
    const unsigned char* p = page + i;
    uint64_t hits = 0;
    for (size_t j = 0; j < n; ++j) {
      uint64_t hit;
      if constexpr (K == 1) hit = TestBit(first, p[j]);
      else if constexpr (K == 2) hit = TestBit(first, Pair(p + j));
      else hit = TestBit(first, Pair(p + j)) & TestBit(last, Pair(p + j + K - 2));
      hits |= hit << j;
    }
    for (; hits != 0; hits &= hits - 1) {
      const size_t at = i + static_cast<size_t>(std::countr_zero(hits));
      if (Confirm<K>(page + at)) return at;
    }
    i += n;
  }
  return to;
}

size_t MarkupMatcher::NextCandidate(const unsigned char* page, size_t from, size_t to) const {
  switch (key_bytes_) {
    case 1: return Scan<1>(page, from, to);
    case 2: return Scan<2>(page, from, to);
    case 3: return Scan<3>(page, from, to);
    case 4: return Scan<4>(page, from, to);
    default: return to;
  }
}

}  // namespace ls
