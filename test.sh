#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
# The tests compare the programs' English texts; the German ones choose their
# language themselves.
export LC_ALL=C.UTF-8
unset LANGUAGE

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

# A job run beside the next stage, niced so that the tests keep their pace:
# it takes the processor time they leave idle while they wait on the X server
# and on their programs. It runs in a session of its own, so that a run that
# stops early ends it whole; where the kernel groups the scheduling of a
# session (autogroup), that session is niced too. Its output is shown, and its
# status judged, when it is waited for.
beside_pid=
beside_log=$(mktemp "${TMPDIR:-/tmp}/lc-beside.XXXXXX")
trap '[ -z "$beside_pid" ] || kill -- "-$beside_pid" 2>/dev/null; rm -f "$beside_log"' EXIT
beside_start() {
  local name=$1
  shift
  setsid bash -c '{ echo 19 >/proc/self/autogroup; } 2>/dev/null
    start=$SECONDS; nice -n 19 "${@:2}"; status=$?
    echo "== $1, beside: $((SECONDS - start)) s"; exit $status' beside "$name" "$@" >"$beside_log" 2>&1 &
  beside_pid=$!
}
beside_wait() {
  local status=0
  wait "$beside_pid" || status=$?
  beside_pid=
  cat "$beside_log"
  return $status
}

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLC_WERROR=ON
cmake --build build -j"$jobs"
stage_done "build"

# The Debian package as a packager builds it, in a tree without tests that
# must configure and build with GoogleTest hidden, beside the tests.
beside_start "the package" scripts/package.sh
# A test that hangs fails after five minutes (the slowest takes seconds), not
# after ctest's 25, so the run still ends in time to say which one it was.
(cd build && ctest --output-on-failure -j"$jobs" --timeout 300)
stage_done "tests"
beside_wait
# The desktop entry, its metadata and the man pages as distributions check them.
scripts/check_desktop_files.sh build
stage_done "the package, desktop files and man pages"

# The same suite built again with AddressSanitizer and UndefinedBehaviorSanitizer;
# any sanitizer report fails the run.
# The tree builds the tests and the programs they run, not the benchmarks.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLC_SANITIZE=ON -DLC_WERROR=ON -DLC_BENCHMARKS=OFF
cmake --build build-asan -j2
stage_done "sanitizer build"
# Every fuzz target briefly on its corpus, so a regression in a parser shows
# here, beside the sanitized tests.
beside_start "fuzz targets" scripts/fuzz.sh --short
scripts/sanitized_ctest.sh build-asan 2
stage_done "sanitizer tests"
beside_wait
stage_done "fuzz targets, after the tests"
echo "== total: $SECONDS s"
