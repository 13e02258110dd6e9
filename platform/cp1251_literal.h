/*
 * Converts UTF-8 string literals to Windows-1251 during compilation. The literal becomes a
 * template argument of operator""_w, whose consteval constructor decodes each character and has
 * Encode find its byte; the operator then returns a view of the result.
 */
#pragma once
// "текст"_w: a UTF-8 string literal turned into Windows-1251 bytes while
// compiling, so the program's Russian texts cost nothing at run time and a
// character outside the code page is a compile error.
#include <cstddef>
#include <string_view>

namespace ls {
namespace detail {

// Entry k belongs to byte 0x80 + k, so the order is the mapping: entry 24 is byte 0x98.
inline constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// N counts the closing zero. No character takes more bytes here than in UTF-8, so N bytes hold any
// result. The members are public because a template argument's type must be structural.
template <std::size_t N>
struct Cp1251Literal {
  char data[N]{};
  std::size_t size = 0;

  consteval Cp1251Literal(const char (&utf8)[N]) {
    for (std::size_t i = 0; i + 1 < N;) {
      const auto c = static_cast<unsigned char>(utf8[i]);
      char32_t cp;
      if (c < 0x80) {
        cp = c;
        i += 1;
      } else if ((c & 0xE0) == 0xC0) {
        cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
        i += 2;
      } else if ((c & 0xF0) == 0xE0) {
        cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
             (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
        i += 3;
      } else {
        // Reaching a throw in a consteval function stops compilation, which is how a bad literal
        // is reported.
        throw "character outside Windows-1251";
      }
      data[size++] = static_cast<char>(Encode(cp));
    }
  }

  static consteval unsigned char Encode(char32_t cp) {
    if (cp < 0x80) return static_cast<unsigned char>(cp);
    if (cp >= 0x0410 && cp <= 0x044F) return static_cast<unsigned char>(0xC0 + (cp - 0x0410));
    for (int k = 0; k < 64; ++k)
      if (kCp1251High[k] == cp) return static_cast<unsigned char>(0x80 + k);
    throw "character outside Windows-1251";
  }
};

}  // namespace detail

template <detail::Cp1251Literal L>
constexpr std::string_view operator""_w() {
  // The template argument object has static storage, so the view stays valid for the whole run.
  return {L.data, L.size};
}

}  // namespace ls
