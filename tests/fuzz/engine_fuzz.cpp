// Runs the markup engine and the literal reference loop on a table and a
// page made from the input, and stops the process when their variants,
// status lines and delays, or stop outcome differ.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

#include "platform/cp1251.h"
#include "run/engine/koi8r.h"
#include "run/engine/simd_path.h"
#include "support/reference_engine.h"

namespace {

using ls::Bytes;
using ls::test::LoopCase;

// A string over a few case pairs (so that rows overlap and match), or raw.
Bytes Text(FuzzedDataProvider& in, size_t max_len) {
  static constexpr char kAlphabet[] = "aAbB.\xE0\xC0\xB8\xA8\x80\x90 \"/:_1=";
  const size_t len = in.ConsumeIntegralInRange<size_t>(0, max_len);
  if (in.ConsumeBool()) return in.ConsumeBytesAsString(len);
  Bytes out;
  for (size_t i = 0; i < len; ++i)
    out += kAlphabet[in.ConsumeIntegralInRange<size_t>(0, sizeof kAlphabet - 2)];
  return out;
}

Bytes Source(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
      return Bytes(in.ConsumeIntegralInRange<size_t>(254, 256), in.ConsumeBool() ? 'a' : '\xC0');
    case 1: return Bytes();
    default: return Text(in, 6);
  }
}

LoopCase MakeCase(FuzzedDataProvider& in) {
  LoopCase c;
  for (bool& t : c.ticked) t = in.ConsumeBool();
  c.stop_at_delay = in.ConsumeBool() ? in.ConsumeIntegralInRange(1, 12) : 0;
  if (in.ConsumeBool())
    for (int k = in.ConsumeIntegralInRange(1, 3); k > 0; --k)
      c.read_sizes.push_back(in.ConsumeIntegralInRange<size_t>(1, 300));
  c.rows.resize(in.ConsumeIntegralInRange<size_t>(0, 12));
  for (auto& row : c.rows) {
    row = {Source(in), Text(in, 4), Text(in, 4), Text(in, 4)};
    if (in.ConsumeBool()) row.kind = ls::RowKind::FileName;
  }
  if (!c.rows.empty() && in.ConsumeBool()) {
    const Bytes name =
        ls::cp1251::AsciiUpper(c.rows[in.ConsumeIntegralInRange<size_t>(0, c.rows.size() - 1)].src);
    c.src_path = "/site/" + name;
    c.start_page = "/SITE/" + name;
  }
  // The page: pieces of text and of row sources in either letter case.
  while (in.remaining_bytes() > 0) {
    if (in.ConsumeIntegralInRange(0, 7) == 0) {
      static constexpr const char* kUrlStarts[] = {"http://", "//", "\"", "ftp:x/"};
      c.page += kUrlStarts[in.ConsumeIntegralInRange<size_t>(0, 3)];
    } else if (c.rows.empty() || in.ConsumeBool()) {
      c.page += Text(in, 16);
    } else {
      const Bytes& src = c.rows[in.ConsumeIntegralInRange<size_t>(0, c.rows.size() - 1)].src;
      const Bytes piece = src.substr(
          0, in.ConsumeBool() ? src.size() : in.ConsumeIntegralInRange<size_t>(0, src.size()));
      c.page += in.ConsumeBool() ? ls::cp1251::Upper(piece) : piece;
    }
  }
  return c;
}

void Fail(const char* what, ls::SimdPath simd) {
  std::fprintf(stderr, "engine (%s) and reference differ: %s\n", ls::SimdPathName(simd), what);
  std::abort();
}

// The KOI8-R conversion, every build, on the input as it is and repeated
// (so that a short input still fills the wide build's 32-byte steps).
void CheckKoi8r(const uint8_t* data, size_t size) {
  const Bytes once(reinterpret_cast<const char*>(data), size);
  for (const Bytes& text : {once, once + once + once + once + once}) {
    Bytes expected;
    for (const char c : text) expected += ls::Win1251ToKoi8r(static_cast<unsigned char>(c));
    Bytes out(text.size() * ls::kKoi8rMaxBytes, '\0');
    for (const ls::SimdPath simd : ls::RunnableSimdPaths()) {
      const size_t n =
          ls::EncodeKoi8r(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                          reinterpret_cast<unsigned char*>(out.data()), simd);
      if (ls::BytesView(out).substr(0, n) != expected) Fail("KOI8-R conversion", simd);
      if (!ls::CanCopyAndEncodeKoi8r(simd)) continue;
      Bytes copy1(text.size(), '\0'), copy2(text.size(), '\0');
      const size_t both =
          ls::CopyAndEncodeKoi8r(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                 reinterpret_cast<unsigned char*>(copy1.data()),
                                 reinterpret_cast<unsigned char*>(copy2.data()),
                                 reinterpret_cast<unsigned char*>(out.data()));
      if (ls::BytesView(out).substr(0, both) != expected || copy1 != text || copy2 != text)
        Fail("KOI8-R conversion with the copies", simd);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckKoi8r(data, size);
  FuzzedDataProvider in(data, size);
  LoopCase c = MakeCase(in);
  const auto reference = ls::test::RunReferenceLoop(c);
  // Every build of the engine's vectorised loops in turn.
  for (const ls::SimdPath simd : ls::RunnableSimdPaths()) {
    c.simd = simd;
    const auto engine = ls::test::RunEngineLoop(c);
    if (engine.out != reference.out) Fail("variant bytes", simd);
    if (engine.trace != reference.trace) Fail("status lines or delays", simd);
    if (engine.stopped != reference.stopped) Fail("stop", simd);
  }
  return 0;
}
