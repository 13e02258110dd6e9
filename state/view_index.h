#pragma once
// Numbers of byte strings kept elsewhere, found again by their bytes: a
// table of four bytes an entry where a map would hold a node and a copy of
// each string. The entries are numbered 0, 1, 2 ... in the order they are
// added; the caller keeps their bytes.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/bytes.h"

namespace ls {

class ViewIndex {
 public:
  // Calls visit(n) for each entry that may have key's bytes, until it
  // returns false.
  template <class Visit>
  void Probe(BytesView key, Visit visit) const {
    if (slots_.empty()) return;
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(key) & mask; slots_[i] != 0; i = (i + 1) & mask)
      if (!visit(slots_[i] - 1)) return;
  }

  // Files entry n (the next number) under key; key_of(m) gives the bytes
  // of the entries before it, should the table grow.
  template <class KeyOf>
  void Add(BytesView key, uint32_t n, KeyOf key_of) {
    if (2 * (size_t{n} + 1) > slots_.size()) {
      slots_.assign(std::max<size_t>(2 * slots_.size(), 16), 0);
      for (uint32_t m = 0; m < n; ++m) Place(key_of(m), m);
    }
    Place(key, n);
  }

  void Clear() { slots_.clear(); }

 private:
  static size_t Hash(BytesView key) { return std::hash<BytesView>{}(key); }
  // Open addressing: a power of two, at most half full; an entry's number
  // + 1, 0 for none.
  void Place(BytesView key, uint32_t n) {
    const size_t mask = slots_.size() - 1;
    size_t i = Hash(key) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = n + 1;
  }

  std::vector<uint32_t> slots_;
};

}  // namespace ls
