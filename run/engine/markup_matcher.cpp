#include "run/engine/markup_matcher.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>

#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "run/engine/name_boundary.h"

namespace ls {
namespace {

constexpr int32_t kNone = INT32_MAX;

// A replacement cut to its length entry; a negative length writes nothing.
Bytes Cut(const Bytes& s, int32_t len) {
  return s.substr(0,
                  static_cast<size_t>(std::clamp<int64_t>(len, 0, static_cast<int64_t>(s.size()))));
}

}  // namespace

MarkupMatcher::MarkupMatcher(const MarkupTable& table) {
  for (int c = 0; c < 256; ++c)
    lower_[static_cast<size_t>(c)] = cp1251::Lower(static_cast<unsigned char>(c));
  // Every source first: the keys point into them.
  for (const MarkupRow& row : table) sources_.push_back(row.src);
  Keys keys;
  for (size_t i = 0; i < table.Size(); ++i) {
    const MarkupRow& row = table[i];
    const Bytes* columns[3] = {&row.trn, &row.koi, &row.mac};
    const int32_t lengths[3] = {row.len_trn, row.len_koi, row.len_mac};
    const int32_t len = row.len_src;
    const bool usable = len > 0 && static_cast<size_t>(len) <= kMarkupWindow &&
                        static_cast<size_t>(len) <= sources_[i].size();
    RowOut out{};
    out.match_len = usable ? static_cast<uint32_t>(len) : 0;
    out.file_name = row.kind == RowKind::FileName;
    if (usable)
      keys.emplace_back(BytesView(sources_[i]).substr(0, out.match_len), static_cast<int32_t>(i));
    for (size_t v = 0; v < 3; ++v) {
      const Bytes rep = Cut(*columns[v], lengths[v]);
      out.at[v] = static_cast<uint32_t>(replacement_bytes_.size());
      out.len[v] = static_cast<uint32_t>(rep.size());
      replacement_bytes_ += rep;
      status_tails_[v].push_back(usable ? Cat(" символы "_w, cp1251::Upper(sources_[i]),
                                              " заменены на "_w, cp1251::Upper(rep))
                                        : Bytes());
    }
    out_.push_back(out);
  }
  BuildTrie(keys);
  std::vector<BytesView> sources;
  for (const auto& key : keys) sources.push_back(key.first);
  filter_.Build(sources, lower_);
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
  // Breadth first, so that children come after their parents.
  struct Pending {
    uint32_t node, draft;
  };
  std::vector<Pending> queue = {{0, 0}};
  std::vector<std::pair<uint32_t, uint32_t>> parent_edges;  // (parent, child)
  nodes_.assign(1, Node{kNone, kNone, 0, 0, 0, 0});
  lead_.assign(1, 0);
  for (size_t next = 0; next < queue.size(); ++next) {
    const auto [id, d] = queue[next];
    nodes_[id].row = draft[d].rows.empty() ? kNone : draft[d].rows.front();
    row_ranges_.resize(nodes_.size());
    row_ranges_[id] = {static_cast<uint32_t>(row_lists_.size()),
                       static_cast<uint32_t>(draft[d].rows.size())};
    row_lists_.insert(row_lists_.end(), draft[d].rows.begin(), draft[d].rows.end());
    node_has_name_.resize(nodes_.size());
    node_has_name_[id] = std::any_of(draft[d].rows.begin(), draft[d].rows.end(), [&](int32_t r) {
      return out_[static_cast<size_t>(r)].file_name;
    });
    nodes_[id].first_kid = static_cast<uint32_t>(nodes_.size());
    nodes_[id].kid_count = static_cast<uint32_t>(draft[d].kids.size());
    for (const auto& [b, kid] : draft[d].kids) {  // in byte order
      Node child{kNone, kNone, static_cast<uint32_t>(labels_.size()), 0, 0, 0};
      uint32_t end = kid;
      while (draft[end].rows.empty() && draft[end].kids.size() == 1) {
        labels_.push_back(draft[end].kids.begin()->first);
        end = draft[end].kids.begin()->second;
      }
      child.label_len = static_cast<uint32_t>(labels_.size() - child.label_at);
      const auto child_id = static_cast<uint32_t>(nodes_.size());
      parent_edges.emplace_back(id, child_id);
      if (id == 0) root_kids_[b] = child_id;
      queue.push_back({child_id, end});
      nodes_.push_back(child);
      lead_.push_back(b);
    }
  }
  row_ranges_.resize(nodes_.size());
  node_has_name_.resize(nodes_.size());
  lead_.resize(lead_.size() + 8);  // Child and Agreeing read eight at a time
  labels_.resize(labels_.size() + 8);
  // One backward sweep gives the lowest row of every subtree.
  for (Node& n : nodes_) n.best_below = n.row;
  for (size_t i = parent_edges.size(); i-- > 0;) {
    const auto [parent_id, child] = parent_edges[i];
    Node& parent = nodes_[parent_id];
    parent.best_below = std::min(parent.best_below, nodes_[child].best_below);
  }
}

// The leading bytes of the children are compared eight at a time, without
// a branch per child.
inline uint32_t MarkupMatcher::Child(uint32_t node, unsigned char b) const {
  if (node == 0) return root_kids_[b];
  const Node& n = nodes_[node];
  constexpr uint64_t kOnes = 0x0101010101010101u;
  const uint64_t wanted = kOnes * b;
  for (uint32_t k = 0; k < n.kid_count; k += 8) {
    uint64_t lead;
    std::memcpy(&lead, lead_.data() + n.first_kid + k, sizeof lead);  // padded at the end
    const uint64_t x = lead ^ wanted;
    // The lowest zero byte of x sets its top bit here (higher ones may err).
    uint64_t zero = (x - kOnes) & ~x & (kOnes << 7);
    if (n.kid_count - k < 8) zero &= (uint64_t{1} << (8 * (n.kid_count - k))) - 1;
    if (zero) return n.first_kid + k + static_cast<uint32_t>(std::countr_zero(zero) / 8);
  }
  return 0;
}

int32_t MarkupMatcher::FirstAllowed(uint32_t node, const RowMask* excluded, bool names_fit) const {
  const auto [at, count] = row_ranges_[node];
  for (uint32_t k = 0; k < count; ++k) {
    const int32_t row = row_lists_[at + k];
    if (excluded && (*excluded)[static_cast<size_t>(row)]) continue;
    if (!names_fit && out_[static_cast<size_t>(row)].file_name) continue;
    return row;
  }
  return kNone;
}

// Eight bytes a step where the page has them, without a branch per byte.
inline uint32_t MarkupMatcher::Agreeing(const unsigned char* page, size_t avail,
                                        const unsigned char* label, uint32_t len) const {
  uint32_t k = 0;
  for (; k < len && avail - k >= 8; k += 8) {
    uint64_t lowered = 0, want;
    for (unsigned j = 0; j < 8; ++j) lowered |= uint64_t{lower_[page[k + j]]} << (8 * j);
    std::memcpy(&want, label + k, sizeof want);  // padded at the end
    uint64_t differ = lowered ^ want;
    if (len - k < 8) differ &= (uint64_t{1} << (8 * (len - k))) - 1;
    if (differ) return k + static_cast<uint32_t>(std::countr_zero(differ) / 8);
  }
  while (k < len && lower_[page[k]] == label[k]) ++k;
  return std::min(k, len);
}

int MarkupMatcher::Match(const unsigned char* page, size_t avail, const RowMask* excluded,
                         bool names, size_t* decided_by) const {
  const size_t window = std::min(avail, kMarkupWindow);
  int32_t best = kNone;
  uint32_t id = 0;
  size_t d = 0, read = 0;      // read: the bytes looked at so far
  bool end_had_a_say = false;  // the end of the page or of the window stopped the walk
  for (;;) {
    if (d >= window) {
      end_had_a_say = true;
      break;
    }
    id = Child(id, lower_[page[d++]]);
    read = std::max(read, d);
    if (id == 0) break;
    const Node& n = nodes_[id];
    if (n.best_below >= best) break;  // nothing lower further down
    if (d + n.label_len > window) {
      end_had_a_say = true;
      break;
    }
    const uint32_t k = Agreeing(page + d, avail - d, labels_.data() + n.label_at, n.label_len);
    if (k < n.label_len) {
      read = std::max(read, d + k + 1);
      break;
    }
    d += n.label_len;
    read = std::max(read, d);
    if (n.row >= best) continue;
    if (!node_has_name_[id]) {
      best = std::min(best, excluded ? FirstAllowed(id, excluded, true) : n.row);
      continue;
    }
    // A page name must not run on into a longer name.
    bool names_fit = names;
    if (names && d < avail) {
      names_fit = !IsNameByte(page[d]);
      read = std::max(read, d + 1);
    } else if (names) {
      end_had_a_say = true;
    }
    best = std::min(best, FirstAllowed(id, excluded, names_fit));
  }
  if (decided_by) *decided_by = end_had_a_say ? 0 : read;
  return best == kNone ? -1 : best;
}

// The slot remembers the bytes at `page` (avail of them; key: the first
// eight): compared eight at a time, the last word overlapping the one
// before, so that nothing past them is read and no call is made.
bool MarkupMatcher::Holds(const Remembered& slot, const unsigned char* page, size_t avail,
                          uint64_t key) {
  const size_t len = slot.len;
  if (len == 0 || len > avail) return false;
  uint64_t kept, word;
  std::memcpy(&kept, slot.bytes, sizeof kept);
  if (len < 8) return ((key ^ kept) << (64 - 8 * len)) == 0;
  uint64_t differ = key ^ kept;
  for (size_t k = 8; k + 8 < len; k += 8) {
    std::memcpy(&kept, slot.bytes + k, sizeof kept);
    std::memcpy(&word, page + k, sizeof word);
    differ |= kept ^ word;
  }
  std::memcpy(&kept, slot.bytes + len - 8, sizeof kept);
  std::memcpy(&word, page + len - 8, sizeof word);
  return (differ | (kept ^ word)) == 0;
}

size_t MarkupMatcher::ShortSlot(uint64_t key) {
  return (key * 0x9E3779B97F4A7C15u) >> (64 - kMemoBits);
}

size_t MarkupMatcher::LongSlot(uint64_t key, const unsigned char* page) {
  uint32_t more;
  std::memcpy(&more, page + 8, sizeof more);
  return ((key ^ (more * 0xC2B2AE3D27D4EB4Fu)) * 0x9E3779B97F4A7C15u) >> (64 - kMemoBits);
}

void MarkupMatcher::PrefetchRow(const unsigned char* page, size_t avail) const {
  if (memo_rest_ > 0 || memo_.empty() || avail < sizeof(uint64_t)) return;
  uint64_t key;
  std::memcpy(&key, page, sizeof key);
  __builtin_prefetch(&memo_[ShortSlot(key)]);
  if (avail >= kLongMemoKey) __builtin_prefetch(&memo_[LongSlot(key, page)]);
}

int MarkupMatcher::FindRow(const unsigned char* page, size_t avail, const RowMask* excluded) {
  if (excluded || avail < sizeof(uint64_t)) return Match(page, avail, excluded, true);
  // Where rows follow each other with no text between them, hardly a look-up
  // hits (the bytes after a row decide it too): the memo is then left alone
  // for a while, and tried again.
  if (memo_rest_ > 0) {
    --memo_rest_;
    return Match(page, avail, nullptr, true);
  }
  if (++memo_tried_ == kMemoTrial) {
    if (memo_hits_ < kMemoTrial / 4) memo_rest_ = kMemoRest;
    memo_tried_ = memo_hits_ = 0;
  }
  if (memo_.empty()) memo_.resize(size_t{1} << kMemoBits);
  // A row decided by up to eight bytes is remembered by them; a longer one
  // by twelve, as page names share their first eight bytes by the dozen
  // (`catalog_1.htm`, `catalog_2.htm` ...) and would push each other out.
  uint64_t key;
  std::memcpy(&key, page, sizeof key);
  Remembered& short_slot = memo_[ShortSlot(key)];
  if (Holds(short_slot, page, avail, key)) {
    ++memo_hits_;
    return short_slot.row;
  }
  Remembered* long_slot = nullptr;
  if (avail >= kLongMemoKey) {
    long_slot = &memo_[LongSlot(key, page)];
    if (Holds(*long_slot, page, avail, key)) {
      ++memo_hits_;
      return long_slot->row;
    }
  }
  size_t decided = 0;
  const int row = Match(page, avail, nullptr, true, &decided);
  Remembered& slot = decided > 8 && long_slot ? *long_slot : short_slot;
  if (decided > 0 && decided <= sizeof slot.bytes) {
    slot.row = row;
    slot.len = static_cast<uint8_t>(decided);
    std::memcpy(slot.bytes, page, decided);
  }
  return row;
}

void MarkupMatcher::FindCandidates(const unsigned char* page, size_t from, size_t to, size_t end,
                                   std::vector<uint32_t>& out) const {
  if (nodes_.size() <= 1 || from >= to) return;
  // The filter reads four bytes; the last three positions of a page go
  // straight to the trie.
  const size_t scan_to = std::max(from, std::min(to, end >= 3 ? end - 3 : 0));
  filter_.Scan(page, from, scan_to, end, out);
  for (size_t q = scan_to; q < to; ++q) out.push_back(static_cast<uint32_t>(q));
}

}  // namespace ls
