#!/usr/bin/env bash
# A reader sampling a settings file while another user's switches write it in
# place: bob switches alice's settings file (the example game's) round its
# Detail choices in a sticky directory, and of 100,000 samples (or $1) of the
# file none may show a whole text followed by the old text's tail or a zero
# byte; reads torn within the text by the kernel's page copy are counted.
# Prints the figures.
# Needs root for the two users; as another user the trial is skipped.
# Runs the test of an existing build (BUILD, default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
samples=${1:-100000}
cmake --build "$build" -j2 --target shared_replace_test
export LC_SOAK_SAMPLES=$samples
"$build/bin/shared_replace_test" --gtest_filter='SharedReplace.ReaderOfASettingsFileWrittenInPlace*'
