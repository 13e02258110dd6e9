#pragma once
// Finds the URLs a page links with, as a browser's tokenizer sees them:
// the values of the attributes that hold a URL, the URL inside
// <meta http-equiv="refresh">, and the page's <base href>. Comments, the
// text of script and style elements and the like are passed over. Works on
// the page's bytes as they are (Windows-1251 or KOI8-R), jumps from one '<'
// to the next, and takes the page in pieces as it is written, so that the
// bytes are looked at while they are still in the processor's cache.
#include <cstddef>
#include <vector>

#include "platform/bytes.h"
#include "state/run_state.h"

namespace ls {

// The URLs of one page fed piece by piece, in order, the first <base href>
// marked; a whole page is one piece.
class LinkScanner {
 public:
  void Feed(BytesView piece);
  // The page has ended; its links go to `page` (scanned, unless Abandon()
  // was called: a piece went missing), and the scanner is ready for the
  // next page.
  void Finish(WrittenPage& page);
  void Abandon() { abandoned_ = true; }
  // Forgets the page fed so far (one that is not finished), keeping the
  // memory for the next.
  void Reset();

 private:
  enum class State { Text, Comment, Bogus, RawText, Done };
  // Scans buf (the page from offset base_) up to where a construct is
  // unfinished; returns that position.
  size_t Scan(BytesView buf, bool final);
  void Add(BytesView buf, size_t at, size_t len, bool base);

  State state_ = State::Text;
  Bytes raw_tag_;  // RawText: the element whose end tag ends it
  bool have_base_ = false;
  bool abandoned_ = false;
  Bytes pending_;      // bytes fed but not yet scanned to the end
  uint64_t base_ = 0;  // the page offset of pending_ (or of the piece)
  std::vector<ScannedLink> links_;
  Bytes values_;

  friend class Tokenizer;
};

}  // namespace ls
