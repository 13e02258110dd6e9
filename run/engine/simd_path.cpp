#include "run/engine/simd_path.h"

#if defined(__x86_64__)
#include <cstdint>
#endif

namespace ls {
namespace {

#if defined(__x86_64__)
// The processor may have AVX-512 while the operating system does not save
// the mask and the upper vector registers on a switch: then it is not
// there. XCR0 bits 1, 2, 5, 6 and 7: the SSE, AVX, mask and both upper
// halves of the zmm state. Asked only where AVX2 is usable, which implies
// that xgetbv may be executed.
bool OsSavesZmm() {
  uint32_t lo, hi;
  asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (lo & 0xE6) == 0xE6;
}

SimdPath Detect() {
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2")) return SimdPath::kSse2;
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vbmi") && OsSavesZmm())
    return SimdPath::kAvx512;
  return SimdPath::kAvx2;
}
#endif

}  // namespace

SimdPath BestSimdPath() {
#if defined(__x86_64__)
  static const SimdPath best = Detect();
  return best;
#else
  return SimdPath::kScalar;
#endif
}

std::vector<SimdPath> RunnableSimdPaths() {
  std::vector<SimdPath> paths;
  for (const SimdPath p : {SimdPath::kScalar, SimdPath::kSse2, SimdPath::kAvx2, SimdPath::kAvx512})
    if (p <= BestSimdPath()) paths.push_back(p);
  return paths;
}

SimdPath Runnable(SimdPath wanted) { return wanted <= BestSimdPath() ? wanted : BestSimdPath(); }

const char* SimdPathName(SimdPath p) {
  switch (p) {
    case SimdPath::kScalar: return "scalar";
    case SimdPath::kSse2: return "sse2";
    case SimdPath::kAvx2: return "avx2";
    case SimdPath::kAvx512: return "avx512vbmi";
  }
  return "";
}

}  // namespace ls
