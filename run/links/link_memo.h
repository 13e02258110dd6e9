#pragma once
// The link pass's memory of where links lead, keyed by the bytes that decide
// it (the folder's number, the encoding, the value). A generated or large
// site has a hundred thousand distinct links or more: a map with a node and
// a key string per entry spends more on allocating them than on resolving
// the links, so the slots are one open-addressed array, the keys one text,
// and the outcomes that carry nothing (another site, nowhere) one each.
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/bytes.h"
#include "run/links/link_target.h"

namespace ls {

class LinkMemo {
 public:
  LinkMemo() : slots_(1024) {}

  // The outcome remembered for the key, or nullptr.
  const LinkOutcome* Find(BytesView key, size_t hash) const;
  // Remembers it (the key must not be there yet); the reference stays
  // valid until Forget.
  const LinkOutcome& Add(BytesView key, size_t hash, LinkOutcome outcome);
  // Holds as many outcomes as it should: a site whose pages link to many
  // different places (each key is a folder's link, so one target linked
  // from a hundred folders is a hundred keys) would otherwise keep one
  // entry per link of the site.
  bool Full() const { return used_ >= kKept || outcomes_.size() >= kKept; }
  // Forgets every key and outcome, keeping the slots' memory.
  void Forget();

 private:
  // Enough for the links that a site's folders repeat from page to page,
  // in a few MB.
  static constexpr size_t kKept = size_t{1} << 14;
  static constexpr uint32_t kEmpty = UINT32_MAX;
  static constexpr uint32_t kNotLocal = UINT32_MAX - 1;
  static constexpr uint32_t kNowhere = UINT32_MAX - 2;
  // 16 bytes: the array is most of the memo, and every byte of it is
  // touched when it grows.
  struct Slot {
    uint32_t hash = 0;  // the hash's low bits
    uint32_t key_at = 0;
    uint32_t key_len = 0;
    uint32_t outcome = kEmpty;  // an index into outcomes_, or one of the above
  };
  const LinkOutcome& At(uint32_t outcome) const;
  size_t SlotFor(BytesView key, size_t hash) const;  // its slot, or the empty one it goes in
  void Grow();

  std::vector<Slot> slots_;  // a power of two, at most half full
  size_t used_ = 0;
  Bytes keys_;
  std::deque<LinkOutcome> outcomes_;  // where they are, they stay
};

}  // namespace ls
