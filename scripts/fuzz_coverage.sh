#!/usr/bin/env bash
# Line coverage that the fuzz corpora reach in the code each target parses:
# builds the targets with clang's source coverage (build-fuzzcov/), runs each
# once over its seed corpus and what scripts/fuzz.sh found (build-fuzz/corpus)
# and prints llvm-cov's report for the product files behind it.
#   scripts/fuzz_coverage.sh [NAME..]
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
. scripts/deps.sh
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(setup header rewrite heightmap swizzle)

work=$(mktemp -d "${TMPDIR:-/tmp}/lc-fuzzcov.XXXXXX")
trap 'rm -rf "$work"' EXIT

tree=$top/build-fuzzcov
coverage="-fprofile-instr-generate -fcoverage-mapping"
if ! { cmake -S . -B "$tree" -DCMAKE_C_COMPILER=clang-$lc_llvm_version -DCMAKE_CXX_COMPILER=clang++-$lc_llvm_version \
         -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLC_FUZZ=ON \
         -DCMAKE_CXX_FLAGS="$coverage" -DCMAKE_EXE_LINKER_FLAGS="$coverage" &&
       cmake --build "$tree" -j2 --target fuzz_targets; } >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  exit 1
fi

# The product files each target exercises.
sources_of() {
  case "$1" in
    setup) echo configurator/settings/setupfile.cpp configurator/configfile/lines.cpp ;;
    header) echo configurator/settings/model.cpp configurator/configfile/header.cpp configurator/configfile/lines.cpp ;;
    rewrite) echo configurator/rewrite/*.cpp configurator/configfile/*.cpp ;;
    heightmap) echo imagetools/pngio/readpng.cpp imagetools/pngio/writepng.cpp imagetools/heightmap/heightmap.cpp ;;
    swizzle) echo imagetools/pngio/readpng.cpp imagetools/pngio/writepng.cpp imagetools/swizzle/pattern.cpp \
               imagetools/swizzle/swizzle.cpp ;;
  esac
}

for name in "${targets[@]}"; do
  corpora=("$top/reliability/fuzz/corpus/$name")
  [ -d "$top/build-fuzz/corpus/$name" ] && corpora+=("$top/build-fuzz/corpus/$name")
  ASAN_OPTIONS=detect_leaks=0 LLVM_PROFILE_FILE="$work/$name.profraw" TMPDIR="$work" \
    "$tree/bin/fuzz_$name" -runs=0 -close_fd_mask=3 "${corpora[@]}" >"$work/$name.log" 2>&1
  llvm-profdata-$lc_llvm_version merge -o "$work/$name.profdata" "$work/$name.profraw"
  echo "== $name"
  # shellcheck disable=SC2046
  llvm-cov-$lc_llvm_version report "$tree/bin/fuzz_$name" -instr-profile="$work/$name.profdata" $(sources_of "$name")
done
