#pragma once
// Where a page-name row of the markup table may match: only as a whole
// name (not inside `mypage.htm` or `page.html`) and not inside a URL that
// names another site (`http://example.com/index.html`), which must keep
// pointing there. User rows match anywhere.
#include <cstddef>

namespace ls {

// A letter (Latin or Cyrillic), a digit or '_': a name that such a byte
// touches is part of a longer name.
bool IsNameByte(unsigned char c);

// How far back from a match the run of bytes it belongs to is looked at.
constexpr size_t kRunLookBack = 2048;

// True when the match at `at` lies in a run of bytes (up to the nearest
// quote, blank, '=', '(' or angle bracket before it) that starts with a
// scheme ("http:", "ftp:") or with "//". The bytes from `begin` are there
// to look at, `begin` being the page's start when `page_start`. A run that
// reaches further back than kRunLookBack is taken for text, not a URL.
bool InsideOtherSiteUrl(const unsigned char* begin, const unsigned char* at, bool page_start);

}  // namespace ls
