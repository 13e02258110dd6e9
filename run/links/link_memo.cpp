/*
 * Remembers resolved link outcomes in a hash table with linear probing. Lookup and insertion share
 * one probe, which ends at the key's slot or at the first empty one; the slot holds an index into
 * the stored outcomes or a marker for a shared constant. Insertion expects a key that a lookup has
 * just missed.
 */
#include "run/links/link_memo.h"

#include <algorithm>

namespace ls {

const LinkOutcome& LinkMemo::At(uint32_t outcome) const {
  static const LinkOutcome kOther{LinkFate::NotLocal, {}, {}};
  static const LinkOutcome kLost{LinkFate::Nowhere, {}, {}};
  if (outcome == kNotLocal) return kOther;
  if (outcome == kNowhere) return kLost;
  return outcomes_[outcome];
}

size_t LinkMemo::SlotFor(BytesView key, size_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.outcome == kEmpty) return i;
    if (s.hash == static_cast<uint32_t>(hash) && s.key_len == key.size() &&
        BytesView(keys_).substr(s.key_at, s.key_len) == key)
      return i;
  }
}

const LinkOutcome* LinkMemo::Find(BytesView key, size_t hash) const {
  const Slot& s = slots_[SlotFor(key, hash)];
  return s.outcome == kEmpty ? nullptr : &At(s.outcome);
}

const LinkOutcome& LinkMemo::Add(BytesView key, size_t hash, LinkOutcome outcome) {
  if (keys_.size() + key.size() > UINT32_MAX) {  // full: kept, not remembered
    outcomes_.push_back(std::move(outcome));
    return outcomes_.back();
  }
  // Checked before the insertion, so at least half the slots stay empty and SlotFor's loop, which
  // has no other end for an absent key, stops. With 1024 slots the 513th key gives 2 * 513 = 1026
  // and doubles them.
  if (2 * (used_ + 1) > slots_.size()) Grow();
  Slot& s = slots_[SlotFor(key, hash)];
  s.hash = static_cast<uint32_t>(hash);
  s.key_at = static_cast<uint32_t>(keys_.size());
  s.key_len = static_cast<uint32_t>(key.size());
  keys_ += key;
  ++used_;
  switch (outcome.fate) {
    case LinkFate::NotLocal: s.outcome = kNotLocal; break;
    case LinkFate::Nowhere: s.outcome = kNowhere; break;
    default:
      s.outcome = static_cast<uint32_t>(outcomes_.size());
      outcomes_.push_back(std::move(outcome));
  }
  return At(s.outcome);
}

void LinkMemo::Forget() {
  std::fill(slots_.begin(), slots_.end(), Slot());
  used_ = 0;
  keys_.clear();
  outcomes_.clear();
}

void LinkMemo::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.outcome == kEmpty) continue;
    size_t i = s.hash & mask;  // the table never outgrows 32 bits of hash
    while (slots_[i].outcome != kEmpty) i = (i + 1) & mask;
    // The old table's keys are distinct, so the first empty slot will do without comparing keys.
    slots_[i] = s;
  }
}

}  // namespace ls
