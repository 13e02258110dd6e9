#include "run/engine/koi8r.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/cp1251.h"

namespace ls {

// run/koi8r_avx2.cpp: the bytes from `in` on, 32 a step, up to the first
// that becomes a reference; returns how many were read and sets *written.
// `single`: each byte's one-byte form, 0 for a reference. May store up to
// 31 bytes past what it wrote, within the first n bytes of `out`.
size_t EncodeKoi8rAvx2(const unsigned char* in, size_t n, unsigned char* out,
                       const unsigned char* single, size_t* written);
// run/koi8r_avx512.cpp: the same 64 bytes a step, the rest of a run under a
// mask.
size_t EncodeKoi8rAvx512(const unsigned char* in, size_t n, unsigned char* out,
                         const unsigned char* single, size_t* written);

// The same, storing also every byte read at `copy1` and `copy2`.
size_t CopyAndEncodeKoi8rAvx512(const unsigned char* in, size_t n, unsigned char* copy1,
                                unsigned char* copy2, unsigned char* out,
                                const unsigned char* single, size_t* written);

namespace {

// Two parallel tables searched from the first entry: а–я (E0–FF), then
// А–Я (C0–DF), then the other characters both code pages have (Ё, ё, the
// no-break space, ©, °, ·), and the KOI8-R code of the same character at
// the same index.
constexpr unsigned char kWin[70] = {
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED,
    0xEE, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB,
    0xFC, 0xFD, 0xFE, 0xFF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9,
    0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7,
    0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xA8, 0xB8, 0xA0, 0xA9, 0xB0, 0xB7};
constexpr unsigned char kKoi[70] = {
    // а    б     в     г     д     е     ж     з     и     й     к     л     м     н
    0xC1, 0xC2, 0xD7, 0xC7, 0xC4, 0xC5, 0xD6, 0xDA, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE,
    // о    п     р     с     т     у     ф     х     ц     ч     ш     щ     ъ     ы
    0xCF, 0xD0, 0xD2, 0xD3, 0xD4, 0xD5, 0xC6, 0xC8, 0xC3, 0xDE, 0xDB, 0xDD, 0xDF, 0xD9,
    // ь    э     ю     я     А     Б     В     Г     Д     Е     Ж     З     И     Й
    0xD8, 0xDC, 0xC0, 0xD1, 0xE1, 0xE2, 0xF7, 0xE7, 0xE4, 0xE5, 0xF6, 0xFA, 0xE9, 0xEA,
    // К    Л     М     Н     О     П     Р     С     Т     У     Ф     Х     Ц     Ч
    0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF2, 0xF3, 0xF4, 0xF5, 0xE6, 0xE8, 0xE3, 0xFE,
    // Ш    Щ     Ъ     Ы     Ь     Э     Ю     Я     Ё     ё    nbsp   ©     °     ·
    0xFB, 0xFD, 0xFF, 0xF9, 0xF8, 0xFC, 0xE0, 0xF1, 0xB3, 0xA3, 0x9A, 0xBF, 0x9C, 0x9E};

// Each byte's form: up to kKoi8rMaxBytes bytes and their count.
struct Form {
  unsigned char len = 0;
  unsigned char bytes[kKoi8rMaxBytes] = {};
};

struct Tables {
  std::array<Form, 256> forms;
  std::array<unsigned char, 256> single{};  // the one byte, or 0 for a reference
  std::array<unsigned char, 256> back{};    // KOI8-R byte -> Windows-1251 byte
};

Tables Build() {
  Tables t;
  for (unsigned c = 0; c < 256; ++c) {
    Form& f = t.forms[c];
    if (c < 0x80) {
      f.len = 1;
      f.bytes[0] = static_cast<unsigned char>(c);
      t.back[c] = static_cast<unsigned char>(c);
      continue;
    }
    const unsigned char* hit = std::find(kWin, kWin + sizeof kWin, c);
    if (hit != kWin + sizeof kWin) {
      const unsigned char koi = kKoi[hit - kWin];
      f.len = 1;
      f.bytes[0] = koi;
      t.single[c] = koi;
      t.back[koi] = static_cast<unsigned char>(c);
      continue;
    }
    // 0x98 has no character in Windows-1251: the replacement character says so.
    const char32_t cp = c == 0x98 ? 0xFFFD : cp1251::ToUnicode(static_cast<unsigned char>(c));
    const std::string ref = "&#" + std::to_string(static_cast<uint32_t>(cp)) + ";";
    f.len = static_cast<unsigned char>(ref.size());
    std::memcpy(f.bytes, ref.data(), ref.size());
  }
  return t;
}

const Tables& Get() {
  static const Tables t = Build();
  return t;
}

}  // namespace

BytesView Win1251ToKoi8r(unsigned char c) {
  const Form& f = Get().forms[c];
  return {reinterpret_cast<const char*>(f.bytes), f.len};
}

size_t EncodeKoi8r(const unsigned char* in, size_t n, unsigned char* out, SimdPath path) {
  const Tables& t = Get();
  const SimdPath simd = Runnable(path);
  unsigned char* o = out;
  size_t k = 0;
  while (k < n) {
    // 32 or 64 bytes a step up to the next byte that becomes a reference,
    // which the plain code below writes; with AVX2 a few bytes go byte by
    // byte.
    if (simd == SimdPath::kAvx512) {
      size_t written = 0;
      k += EncodeKoi8rAvx512(in + k, n - k, o, t.single.data(), &written);
      o += written;
      if (k == n) break;
    } else if (simd == SimdPath::kAvx2 && n - k >= 8) {
      size_t written = 0;
      k += EncodeKoi8rAvx2(in + k, n - k, o, t.single.data(), &written);
      o += written;
      if (k == n) break;
    } else if (k + 8 <= n) {  // eight ASCII bytes pass at once
      uint64_t word;
      std::memcpy(&word, in + k, 8);
      if ((word & 0x8080808080808080u) == 0) {
        std::memcpy(o, &word, 8);
        o += 8;
        k += 8;
        continue;
      }
    }
    const unsigned char c = in[k++];
    if (c < 0x80) {
      *o++ = c;
    } else if (const unsigned char single = t.single[c]) {
      *o++ = single;
    } else {
      const Form& f = t.forms[c];
      std::memcpy(o, f.bytes, kKoi8rMaxBytes);  // the form's tail is zeros, overwritten next
      o += f.len;
    }
  }
  return static_cast<size_t>(o - out);
}

Bytes EncodeKoi8r(BytesView text) {
  Bytes out(text.size() * kKoi8rMaxBytes, '\0');
  out.resize(EncodeKoi8r(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                         reinterpret_cast<unsigned char*>(out.data())));
  return out;
}

bool CanCopyAndEncodeKoi8r(SimdPath path) { return Runnable(path) == SimdPath::kAvx512; }

size_t CopyAndEncodeKoi8r(const unsigned char* in, size_t n, unsigned char* copy1,
                          unsigned char* copy2, unsigned char* out) {
  const Tables& t = Get();
  unsigned char* o = out;
  size_t k = 0;
  for (;;) {
    size_t written = 0;
    k +=
        CopyAndEncodeKoi8rAvx512(in + k, n - k, copy1 + k, copy2 + k, o, t.single.data(), &written);
    o += written;
    if (k == n) break;
    const Form& f = t.forms[in[k++]];  // copied already; becomes a reference
    std::memcpy(o, f.bytes, kKoi8rMaxBytes);
    o += f.len;
  }
  return static_cast<size_t>(o - out);
}

unsigned char Koi8rToWin1251(unsigned char c) { return Get().back[c]; }

}  // namespace ls
