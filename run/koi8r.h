#pragma once
// Windows-1251 to KOI8-R for the variant pages: only the 64 letters А–Я and
// а–я change; Ё, ё and every other byte pass unchanged.
#include <array>

namespace ls {

unsigned char Win1251ToKoi8r(unsigned char c);

// The same mapping for all 256 bytes, for converting runs of text at once.
const std::array<unsigned char, 256>& Koi8rMap();

}  // namespace ls
