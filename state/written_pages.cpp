/*
 * Packs the list of written pages into one byte stream, each page stored as its difference from
 * the one before. Link values go into a separate store, once per distinct text, and records refer
 * to them by number. Reading therefore runs from the first page on, with Next undoing push_back
 * field by field.
 */
#include "state/written_pages.h"

#include <algorithm>
#include <optional>

namespace ls {
namespace {

// Links are mostly in the order of the page; a link before the one before
// it (none is today) costs a few bytes more, never a wrong offset.
uint64_t Signed(uint64_t from, uint64_t to) {
  // The lowest bit is the direction: from 100, a link at 130 is stored as 60 and one at 90 as 21.
  return to >= from ? (to - from) << 1 : ((from - to) << 1) | 1;
}
uint64_t Unsigned(uint64_t from, uint64_t delta) {
  return delta & 1 ? from - (delta >> 1) : from + (delta >> 1);
}

}  // namespace

void WrittenPageList::push_back(const WrittenPage& page) {
  // Only the tail after the prefix shared with the previous path is stored: "/a/b2.htm" after
  // "/a/b1.htm" gives 4, 5 and "2.htm".
  const size_t shared =
      std::mismatch(page.path.begin(), page.path.end(), last_path_.begin(), last_path_.end())
          .first -
      page.path.begin();
  records_.PutNumber(page.links.size() << 2 | (page.scanned ? 2 : 0) | (page.koi8r ? 1 : 0));
  records_.PutNumber(shared);
  records_.PutNumber(page.path.size() - shared);
  records_.Put(BytesView(page.path).substr(shared));
  uint64_t at = 0;
  for (const ScannedLink& link : page.links) {
    records_.PutNumber(Signed(at, link.at));
    at = link.at;
    const uint32_t value = Intern(BytesView(page.values).substr(link.value_at, link.len));
    records_.PutNumber(uint64_t{value} << 1 | (link.base ? 1 : 0));
  }
  last_path_ = page.path;
  ++count_;
}

void WrittenPageList::clear() {
  records_.Clear();
  count_ = 0;
  // The first record of a refilled list must share nothing, as a new reader has no earlier path to
  // take a prefix from.
  last_path_.clear();
  texts_.Clear();
  values_.clear();
  numbers_.Clear();
}

bool WrittenPageList::Reader::Next(WrittenPage& page) {
  if (records_.AtEnd()) return false;
  const uint64_t head = records_.Number();
  page.koi8r = head & 1;
  page.scanned = head & 2;
  // Cuts the previous path to the shared prefix, and Get then appends the new tail.
  path_.resize(records_.Number());
  records_.Get(records_.Number(), path_);
  page.path = path_;
  page.links.resize(head >> 2);
  page.values.clear();
  uint64_t at = 0;
  for (ScannedLink& link : page.links) {
    at = Unsigned(at, records_.Number());
    const uint64_t value = records_.Number();
    const BytesView text = pages_.Value(static_cast<uint32_t>(value >> 1));
    // The offset is taken before the text is appended, so it marks where this value starts in
    // page.values.
    link = {at, static_cast<uint32_t>(text.size()), static_cast<uint32_t>(page.values.size()),
            (value & 1) != 0};
    page.values += text;
  }
  return true;
}

uint32_t WrittenPageList::Intern(BytesView value) {
  std::optional<uint32_t> found;
  numbers_.Probe(value, [&](uint32_t n) {
    // A probe can also meet entries with other bytes, so equality is checked here; returning false
    // ends the search.
    if (values_[n] == value) found = n;
    return !found;
  });
  if (found) return *found;
  const auto n = static_cast<uint32_t>(values_.size());
  // PutWhole keeps the bytes in place, so the stored view stays valid as the store grows.
  values_.push_back(texts_.PutWhole(value));
  numbers_.Add(value, n, [this](uint32_t m) { return values_[m]; });
  return n;
}

}  // namespace ls
