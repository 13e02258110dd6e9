#!/usr/bin/env bash
# Sets up, builds and packs the Debian package build-deb/lingsite_<version>_<arch>.deb.
# Then, as root: apt-get install ./build-deb/lingsite_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DLINGSITE_TESTS=OFF -DLINGSITE_BENCH=OFF >/dev/null
cmake --build build-deb -j"$(nproc)"
cpack --config build-deb/CPackConfig.cmake -B build-deb >/dev/null
ls "$PWD"/build-deb/lingsite_*.deb
