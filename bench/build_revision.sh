#!/usr/bin/env bash
# Builds lingsite-batch of another revision (default: main) in a folder of
# its own, for the benchmarks that run it side by side with this build, and
# prints the path of the program.
#   bench/build_revision.sh [REVISION [FOLDER]]     (default: main /tmp/lingsite-REVISION)
#   bench/stage1_vs_cp.sh build/lingsite-batch "$(bench/build_revision.sh main)"
set -euo pipefail
cd "$(dirname "$0")/.."
rev=${1:-main}
dir=${2:-/tmp/lingsite-${rev//\//-}}
rm -rf "$dir"
mkdir -p "$dir"
git archive "$rev" | tar -x -C "$dir"
cmake -S "$dir" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DLINGSITE_UI=OFF \
  -DLINGSITE_TESTS=OFF -DLINGSITE_BENCH=OFF >/dev/null
cmake --build "$dir/build" -j"$(nproc)" --target lingsite-batch >/dev/null
echo "$dir/build/lingsite-batch"
