# The markup engine's sources, relative to this folder: the run layer
# compiles them, and the fuzz target compiles the same list instrumented,
# so that no SIMD path escapes the fuzzer.
set(LINGSITE_ENGINE_SOURCES
  candidate_filter.cpp candidate_filter.h candidate_filter_avx2.cpp candidate_filter_avx512.cpp
  koi8r.cpp koi8r.h koi8r_avx2.cpp koi8r_avx512.cpp
  markup_engine.cpp markup_engine.h
  markup_matcher.cpp markup_matcher.h
  name_boundary.cpp name_boundary.h
  simd_path.cpp simd_path.h)
