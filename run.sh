#!/usr/bin/env bash
# Sets up, builds and runs the program on the bundled sample site.
#   ./run.sh        the command-line program on examples/site
#   ./run.sh gui    the desktop program (needs a display)
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
need_packages "${BUILD_PACKAGES[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"

if [ "${1:-}" = gui ]; then
  # First start: the demo settings, so the window opens on the sample site.
  # They name every file by its full path (the folder chooser changes the
  # current folder).
  [ -f build/lingsite.ini ] || cp build/demo/lingsite.ini build/lingsite.ini
  exec build/lingsite
fi

out="$PWD/build/sample-out"
status=0
build/lingsite-batch --ini examples/lingsite.ini --source "$PWD/examples/site" --dest "$out" \
  --start "$PWD/examples/site/start.htm" --seq "$PWD/examples/demo.seq" --clean || status=$?
echo
echo "Output: $out (copy, variant pages and run lists; exit status $status)"
exit "$status"
