/*
 * Converts text between Windows-1251 and UTF-8 and changes letter case, with Unicode code points
 * as the middle step. CodePoint turns a byte into a code point for ToUtf8; FromUnicode goes back
 * for FromUtf8, once DecodeUtf8 has accepted a sequence. The case functions read two tables that
 * are filled while compiling from the same mapping.
 */
#include "platform/cp1251.h"

#include <array>

#include "platform/cp1251_literal.h"

namespace ls::cp1251 {
namespace {

// The _w literals use the same table, so text converted while compiling and at run time gets the
// same bytes.
constexpr const char16_t (&kHigh)[64] = detail::kCp1251High;  // 0x80..0xBF

constexpr char32_t CodePoint(unsigned char c) {
  if (c < 0x80) return c;
  if (c >= 0xC0) return 0x0410 + (c - 0xC0);
  return kHigh[c - 0x80];
}

// A linear search, run only while kCase is computed at compile time; -1 means that the code page
// has no such character.
constexpr int ByteOf(char32_t cp) {
  for (int c = 0; c < 256; ++c)
    if (CodePoint(static_cast<unsigned char>(c)) == cp) return c;
  return -1;
}

// Unicode case pair of a Cyrillic code point, or the point itself.
constexpr char32_t UpperCp(char32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 32;
  if (cp >= 0x0430 && cp <= 0x044F) return cp - 0x20;
  // These pairs lie 0x50 apart, not 0x20: ё at 0x0451 gives Ё at 0x0401.
  if (cp >= 0x0450 && cp <= 0x045F) return cp - 0x50;
  if (cp == 0x0491) return 0x0490;
  return cp;
}
constexpr char32_t LowerCp(char32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 32;
  if (cp >= 0x0410 && cp <= 0x042F) return cp + 0x20;
  if (cp >= 0x0400 && cp <= 0x040F) return cp + 0x50;
  if (cp == 0x0490) return 0x0491;
  return cp;
}

struct CaseTables {
  std::array<unsigned char, 256> upper{}, lower{};
  constexpr CaseTables() {
    for (int c = 0; c < 256; ++c) {
      const char32_t cp = CodePoint(static_cast<unsigned char>(c));
      const int u = ByteOf(UpperCp(cp)), l = ByteOf(LowerCp(cp));
      // A pair without a byte of its own leaves the byte as it is, so -1 never gets into a table.
      // For 0xB8 the path is 0x0451, 0x0401, 0xA8.
      upper[c] = static_cast<unsigned char>(u < 0 ? c : u);
      lower[c] = static_cast<unsigned char>(l < 0 ? c : l);
    }
  }
};
constexpr CaseTables kCase;

// Three bytes are enough, since every code point of the code page is below 0x10000. А, 0x0410,
// becomes 0xD0 0x90.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at s[i]; advances i. Nothing on a malformed,
// overlong or surrogate sequence.
std::optional<char32_t> DecodeUtf8(std::string_view s, size_t& i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  int extra;
  char32_t cp;
  if (c < 0x80) {
    ++i;
    return c;
  }
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    return std::nullopt;
  }
  // The last byte needed is at i + extra, so a sequence cut short by the end of the text is
  // refused before reading past it.
  if (i + extra >= s.size()) return std::nullopt;
  for (int k = 1; k <= extra; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // The smallest code point that needs each length, indexed by extra: 0xC0 0x80 decodes to 0,
  // below 0x80, and is refused as overlong.
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  i += extra + 1;
  return cp;
}

// The length of the leading part below 0x80: ASCII, the same in both
// encodings. Most names are nothing else.
size_t AsciiPrefix(std::string_view s) {
  size_t n = 0;
  while (n < s.size() && static_cast<unsigned char>(s[n]) < 0x80) ++n;
  return n;
}

}  // namespace

char32_t ToUnicode(unsigned char c) { return CodePoint(c); }

std::optional<unsigned char> FromUnicode(char32_t cp) {
  if (cp < 0x80) return static_cast<unsigned char>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<unsigned char>(0xC0 + (cp - 0x0410));
  for (size_t k = 0; k < 64; ++k)
    if (kHigh[k] == cp) return static_cast<unsigned char>(0x80 + k);
  return std::nullopt;
}

std::string ToUtf8(BytesView s) {
  const size_t ascii = AsciiPrefix(s);
  std::string out(s.substr(0, ascii));
  if (ascii == s.size()) return out;
  out.reserve(s.size() * 2);
  for (unsigned char c : s.substr(ascii)) AppendUtf8(out, CodePoint(c));
  return out;
}

std::optional<Bytes> FromUtf8(std::string_view utf8) {
  const size_t ascii = AsciiPrefix(utf8);
  Bytes out(utf8.substr(0, ascii));
  if (ascii == utf8.size()) return out;
  out.reserve(utf8.size());
  for (size_t i = ascii; i < utf8.size();) {
    const auto cp = DecodeUtf8(utf8, i);
    if (!cp) return std::nullopt;
    const auto c = FromUnicode(*cp);
    // One character without a byte drops the whole result; no substitute is put in.
    if (!c) return std::nullopt;
    out += static_cast<char>(*c);
  }
  return out;
}

unsigned char Upper(unsigned char c) { return kCase.upper[c]; }
unsigned char Lower(unsigned char c) { return kCase.lower[c]; }

Bytes Upper(BytesView s) {
  Bytes out(s);
  // The cast keeps the index in 0 to 255 where char is signed and Cyrillic bytes are negative.
  for (char& c : out) c = static_cast<char>(kCase.upper[static_cast<unsigned char>(c)]);
  return out;
}

Bytes Lower(BytesView s) {
  Bytes out(s);
  for (char& c : out) c = static_cast<char>(kCase.lower[static_cast<unsigned char>(c)]);
  return out;
}

Bytes AsciiUpper(BytesView s) {
  Bytes out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

}  // namespace ls::cp1251
