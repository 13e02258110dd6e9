#pragma once
// The pages a run with web names wrote, with the links found while it
// wrote them, kept from stage 2 until the link pass: a site of 100,000
// pages writes 400,000 with several links each. So they are packed: each
// page's path as the bytes it does not share with the page before it (a
// variant's name shares all but its suffix with the copy's), each link as
// its distance from the link before and the number of its value, and each
// distinct value once (the pages of a site mostly link to the same few
// places).
#include <cstdint>
#include <vector>

#include "platform/bytes.h"
#include "state/packed_bytes.h"
#include "state/view_index.h"

namespace ls {

// A URL a page links with: where its value lies in the page, and its bytes
// at value_at in the page's `values`.
struct ScannedLink {
  uint64_t at = 0;
  uint32_t len = 0;
  uint32_t value_at = 0;
  bool base = false;  // the page's <base href>
};

// A page a run wrote (a copy or a variant), for the link pass; the links
// found while it was written, when they were.
struct WrittenPage {
  Bytes path;
  bool koi8r = false;    // the KOI8-R variant; every other page is Windows-1251
  bool scanned = false;  // links and values hold every link of the page
  std::vector<ScannedLink> links;
  Bytes values;
};

class WrittenPageList {
 public:
  void push_back(const WrittenPage& page);
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  void clear();

  // The pages in the order they were added, one at a time.
  class Reader {
   public:
    explicit Reader(const WrittenPageList& pages) : pages_(pages), records_(pages.records_) {}
    // The next page into `page` (its memory reused); false after the last.
    bool Next(WrittenPage& page);

   private:
    const WrittenPageList& pages_;
    PackedBytes::Reader records_;
    Bytes path_;  // the page before's, which the next one's starts with
  };

  // A number for a link's value: the same bytes, the same number.
  uint32_t Intern(BytesView value);
  BytesView Value(uint32_t number) const { return values_[number]; }

 private:
  PackedBytes records_;
  size_t count_ = 0;
  Bytes last_path_;
  PackedBytes texts_;              // the values' bytes
  std::vector<BytesView> values_;  // by number, into texts_
  ViewIndex numbers_;              // of values_, by their bytes
};

}  // namespace ls
