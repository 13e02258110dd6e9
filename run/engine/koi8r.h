#pragma once
// Windows-1251 to KOI8-R for the KOI8-R variant. ASCII and the letters
// А–Я, а–я, Ё and ё take one byte each, as do the no-break space, ©, ° and
// ·; every other byte of 0x80–0xBF, which KOI8-R lacks, becomes an HTML
// numeric character reference ("&#171;" for «), so that the page says what
// the Windows-1251 text said.
#include <cstddef>

#include "platform/bytes.h"
#include "run/engine/simd_path.h"

namespace ls {

// The longest form of one byte: "&#65533;".
constexpr size_t kKoi8rMaxBytes = 8;

// One byte as the KOI8-R variant writes it.
BytesView Win1251ToKoi8r(unsigned char c);

// Converts n bytes at `in` into `out`, which has room for n *
// kKoi8rMaxBytes; returns how many bytes it wrote. With `path`, the build
// to run: AVX-512 (64 bytes a step) or AVX2 (32) where asked and the
// processor has it, else
// the plain loop (eight ASCII bytes a step); without, the best there is.
size_t EncodeKoi8r(const unsigned char* in, size_t n, unsigned char* out,
                   SimdPath path = BestSimdPath());
Bytes EncodeKoi8r(BytesView text);

// True where CopyAndEncodeKoi8r may be called: the AVX-512 build, where
// `path` asks for it and the processor has it.
bool CanCopyAndEncodeKoi8r(SimdPath path);
// The n bytes at `in` as they are to `copy1` and `copy2` (n bytes each) and
// converted to `out` (room for n * kKoi8rMaxBytes), in one pass; returns how
// many bytes went to `out`. Only where CanCopyAndEncodeKoi8r.
size_t CopyAndEncodeKoi8r(const unsigned char* in, size_t n, unsigned char* copy1,
                          unsigned char* copy2, unsigned char* out);

// The Windows-1251 byte a single KOI8-R byte stands for; 0 when it stands
// for none (box drawing, and the other characters Windows-1251 lacks).
unsigned char Koi8rToWin1251(unsigned char c);

}  // namespace ls
