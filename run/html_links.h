#pragma once
// Finds the URLs a page links with, as a browser's tokenizer sees them:
// the values of the attributes that hold a URL, the URL inside
// <meta http-equiv="refresh">, and the page's <base href>. Comments, the
// text of script and style elements and the like are passed over. Works on
// the page's bytes as they are (Windows-1251 or KOI8-R), reads each byte
// at most a few times and jumps from one '<' to the next.
#include <cstddef>
#include <vector>

#include "platform/bytes.h"

namespace ls {

struct PageLink {
  size_t at = 0, len = 0;  // the value's bytes in the page, quotes left out
  bool base = false;       // the <base href> that the page's other links start from
};

// Every URL in the page, in order; the first <base href> is marked.
std::vector<PageLink> FindPageLinks(BytesView page);

}  // namespace ls
