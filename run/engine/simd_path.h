#pragma once
// Which build of a vectorised loop runs: plain C++, SSE2 (every x86-64
// processor has it), AVX2 or AVX-512 with VBMI (where the processor and
// the operating system have it, asked at run time, so that one program
// runs everywhere). The engine takes the best there is; the tests and the
// fuzz target force each in turn, so that every build is held to the same
// results. A loop without a build of its own for a path runs the best
// lower one it has.
#include <vector>

namespace ls {

enum class SimdPath { kScalar, kSse2, kAvx2, kAvx512 };

SimdPath BestSimdPath();
// Every path this processor can run, the plain one first.
std::vector<SimdPath> RunnableSimdPaths();
// What a path may use here: the best one where a better is asked for.
SimdPath Runnable(SimdPath wanted);

const char* SimdPathName(SimdPath p);

}  // namespace ls
