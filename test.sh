#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

. scripts/deps.sh
lc_install_deps

# Each stage says how long it took, so a slow one shows in CI's log.
stage_start=$SECONDS
stage_done() {
  echo "== $1: $((SECONDS - stage_start)) s"
  stage_start=$SECONDS
}

# The house style first: a badly formatted file fails the run at once.
scripts/format.sh --check
# No source reaches into another library's folder through "../".
scripts/check_includes.sh
stage_done "dependencies and static checks"

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLC_WERROR=ON
cmake --build build -j"$jobs"
stage_done "build"
(cd build && ctest --output-on-failure -j"$jobs")
stage_done "tests"

# The desktop entry, its metadata and the man pages as distributions check
# them; then the Debian package as a packager builds it, in a tree without
# tests that must configure and build with GoogleTest hidden.
scripts/check_desktop_files.sh build
scripts/package.sh
stage_done "desktop files, man pages and the package"

# The same suite built again with AddressSanitizer and UndefinedBehaviorSanitizer;
# any sanitizer report fails the run.
# The tree builds the tests and the programs they run, not the benchmarks.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLC_SANITIZE=ON -DLC_WERROR=ON -DLC_BENCHMARKS=OFF
cmake --build build-asan -j2
stage_done "sanitizer build"
scripts/sanitized_ctest.sh build-asan 2
stage_done "sanitizer tests"

# Every fuzz target briefly on its corpus, so a regression in a parser shows here.
scripts/fuzz.sh --short
stage_done "fuzz targets"
echo "== total: $SECONDS s"
