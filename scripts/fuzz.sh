#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, build-fuzz/) and runs each on its seed
# corpus from reliability/fuzz/corpus plus what earlier runs found, two at a
# time and niced. Prints, per target, the executions, the coverage reached
# and any crash; exits non-zero when a target crashed.
#   scripts/fuzz.sh --short          a few seconds each, as ./test.sh does
#   scripts/fuzz.sh SECONDS [NAME..] each target (or the named ones) that long
#   scripts/fuzz.sh --runs N [NAME..] each target for N executions
# A crash leaves its input in build-fuzz/findings/; reproduce it with
#   build-fuzz/bin/fuzz_NAME build-fuzz/findings/NAME-crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
. scripts/deps.sh

limit=(-max_total_time=600)
case "${1:-}" in
  --short) limit=(-max_total_time=5); shift ;;
  --runs) limit=(-runs="$2"); shift 2 ;;
  [0-9]*) limit=(-max_total_time="$1"); shift ;;
esac
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(setup header rewrite check dryrun heightmap swizzle)

# The targets write a file per execution: a memory file system makes that
# many times faster than a disk.
scratch=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
work=$(mktemp -d "$scratch/lc-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT

tree=$top/build-fuzz
if ! { cmake -S . -B "$tree" -DCMAKE_C_COMPILER=clang-$lc_llvm_version -DCMAKE_CXX_COMPILER=clang++-$lc_llvm_version \
         -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLC_FUZZ=ON &&
       cmake --build "$tree" -j2 --target fuzz_targets; } >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  echo "Building the fuzz targets failed" >&2
  exit 1
fi
mkdir -p "$tree/findings"

# Sanitizer options of one target: every target frees what it makes, so
# LeakSanitizer checks them all.
sanitizer_options() {
  echo "detect_leaks=1"
}

# libFuzzer options of one target. The image tools accept images of up to
# 2^30 pixels and allocate the whole pixel block (up to 4 GiB) once the
# header is read, so a single allocation may be that large; the memory
# actually used stays under libFuzzer's default limit of 2 GiB.
fuzzer_options() {
  case "$1" in
    heightmap|swizzle) echo "-malloc_limit_mb=4200" ;;
  esac
}

run_target() {
  local name=$1 found=$tree/corpus/$1
  mkdir -p "$found" "$work/$name"
  # shellcheck disable=SC2046
  ASAN_OPTIONS="$(sanitizer_options "$name"):allocator_may_return_null=1" TMPDIR="$work/$name" \
    nice -n 10 "$tree/bin/fuzz_$name" "${limit[@]}" $(fuzzer_options "$name") -close_fd_mask=3 -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$tree/findings/$name-" \
      "$found" "$top/reliability/fuzz/corpus/$name" >"$work/$name.log" 2>&1
}

# What a finished run printed: executions, coverage and the verdict.
summarize() {
  local name=$1 status=$2 log=$work/$1.log runs cov artifact
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*' "$log" | tail -n 1)
  artifact=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
  if [ "$status" -eq 0 ]; then
    printf '%-10s %10s executions  %s  ok\n' "$name" "${runs:-?}" "$cov"
  else
    printf '%-10s %10s executions  %s  CRASH %s\n' "$name" "${runs:-?}" "$cov" "$artifact"
    grep -E 'ERROR|SUMMARY|property failed|deadly signal|#[0-9]+ 0x' "$log" | head -n 30
  fi
}

pids=() names=() failed=0 crashed=0
for name in "${targets[@]}"; do
  run_target "$name" & pids+=($!) names+=("$name")
  # Two at a time: the machine is shared.
  if [ ${#pids[@]} -eq 2 ]; then
    status=0; wait "${pids[0]}" || status=$?
    summarize "${names[0]}" $status; [ $status -eq 0 ] || { failed=1; crashed=$((crashed + 1)); }
    pids=("${pids[@]:1}") names=("${names[@]:1}")
  fi
done
for i in "${!pids[@]}"; do
  status=0; wait "${pids[$i]}" || status=$?
  summarize "${names[$i]}" $status; [ $status -eq 0 ] || { failed=1; crashed=$((crashed + 1)); }
done
echo "fuzz: $((${#targets[@]} - crashed)) passed, $crashed failed"
exit $failed
