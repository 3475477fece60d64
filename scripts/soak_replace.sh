#!/usr/bin/env bash
# Kill trials of every program that replaces a file, 100 kills each (or $1):
# heightmap and swizzle on their own OUTPUT and, run by a second member of the
# file's group, on a group-shared OUTPUT; configctl set by a second member on
# a group-shared settings file. SIGKILL and SIGTERM at random moments; every
# file must stay old or new, and no staging file may outlive the next write.
# Needs root for the second user; as another user those trials are skipped.
# Runs the tests of an existing build (BUILD, default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
kills=${1:-100}
cmake --build "$build" -j2 --target image_faults_test shared_replace_test
export LC_SOAK_KILLS=$kills
"$build/bin/image_faults_test" --gtest_filter='ImageFaults.Kill*'
"$build/bin/shared_replace_test" --gtest_filter='SharedReplace.Killed*'
