#!/usr/bin/env bash
# Sets up, checks the formatting, builds and runs every test: once in a
# release build (then the install and package test), once more under
# AddressSanitizer and
# UndefinedBehaviorSanitizer.
#   ./test.sh          both builds
#   ./test.sh --fast   the release build only
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
need_packages "${BUILD_PACKAGES[@]}" "${BROWSER_PACKAGES[@]}"
export QT_QPA_PLATFORM=offscreen

# The code's style (.clang-format) first: a file out of it fails the run.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h'
else
  find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0
fi | xargs -0 clang-format --dry-run --Werror

# The layer wall: a layer's headers are reached through its include root
# alone, and a relative include that climbs out of its folder would slip
# past it.
if grep -rn --include='*.cpp' --include='*.h' '#include "\.\./' \
    platform state run translate settings driver ui batch tests bench examples; then
  echo 'test.sh: an include climbs out of its folder (#include "../...")' >&2
  exit 1
fi

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
# Install, run as a user and pack the release build.
tests/install/install_test.sh build

if [ "${1:-}" != --fast ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLINGSITE_SANITIZE=ON -DLINGSITE_BENCH=OFF >/dev/null
  cmake --build build-asan -j"$jobs"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"
fi
