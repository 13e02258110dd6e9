/*
 * Tells from the bytes before a match whether it lies in a URL of another site, by walking back to
 * the start of its run and testing how the run begins, and tells which Windows-1251 bytes can
 * belong to a name.
 */
#include "run/engine/name_boundary.h"

#include <algorithm>

#include "platform/cp1251.h"

namespace ls {
namespace {

bool IsRunDelimiter(unsigned char c) {
  switch (c) {
    case '"':
    case '\'':
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case '\f':
    case '=':
    case '(':
    case '<':
    case '>': return true;
    default: return false;
  }
}

bool IsAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// "//" or a scheme (a letter, then letters, digits, '+', '-' or '.', then
// ':') at the run's start.
bool NamesOtherSite(const unsigned char* run, const unsigned char* end) {
  if (end - run >= 2 && run[0] == '/' && run[1] == '/') return true;
  if (run == end || !IsAsciiLetter(*run)) return false;
  for (const unsigned char* p = run + 1; p < end; ++p) {
    if (*p == ':') return true;
    if (!IsAsciiLetter(*p) && !IsDigit(*p) && *p != '+' && *p != '-' && *p != '.') return false;
  }
  return false;
}

}  // namespace

bool IsNameByte(unsigned char c) {
  return IsDigit(c) || c == '_' || cp1251::Upper(c) != cp1251::Lower(c);
}

bool InsideOtherSiteUrl(const unsigned char* begin, const unsigned char* at, bool page_start) {
  // Clamped to the bytes there are, so that p[-1] never reads before begin.
  const auto reach = std::min(static_cast<size_t>(at - begin), kRunLookBack);
  const unsigned char* p = at;
  while (p > at - reach && !IsRunDelimiter(p[-1])) --p;
  if (p == at - reach && !(page_start && p == begin)) return false;  // no start in sight: text
  return NamesOtherSite(p, at);
}

}  // namespace ls
