/*
 * Finds the widest instruction path this processor can run and holds a requested one to it. The
 * choice compares enumerators, so SimdPath has to stay ordered from scalar up to AVX2.
 */
#include "run/simd_path.h"

namespace ls {

SimdPath BestSimdPath() {
#if defined(__x86_64__)
  return __builtin_cpu_supports("avx2") ? SimdPath::kAvx2 : SimdPath::kSse2;
#else
  return SimdPath::kScalar;
#endif
}

std::vector<SimdPath> RunnableSimdPaths() {
  std::vector<SimdPath> paths;
  for (const SimdPath p : {SimdPath::kScalar, SimdPath::kSse2, SimdPath::kAvx2})
    if (p <= BestSimdPath()) paths.push_back(p);
  return paths;
}

// Without AVX2 on x86-64, a wanted kAvx2 comes back as kSse2.
SimdPath Runnable(SimdPath wanted) { return wanted <= BestSimdPath() ? wanted : BestSimdPath(); }

const char* SimdPathName(SimdPath p) {
  switch (p) {
    case SimdPath::kScalar: return "scalar";
    case SimdPath::kSse2: return "sse2";
    case SimdPath::kAvx2: return "avx2";
  }
  return "";
}

}  // namespace ls
