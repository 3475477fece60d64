#!/usr/bin/env bash
# Runs the test suite of a sanitizer build tree (LC_SANITIZE=ON) and fails on
# any sanitizer report, also one from a child process whose output a test
# captured or threw away: every report is written to a log directory as well.
# LeakSanitizer stays on everywhere except in the tests labelled
# leaks_by_design (configurator/CMakeLists.txt says why).
# Usage: scripts/sanitized_ctest.sh BUILD_DIR [JOBS]
set -euo pipefail
tree=$(cd "$1" && pwd)
jobs=${2:-2}

logs=$(mktemp -d "${TMPDIR:-/tmp}/lc-sanitizer-logs.XXXXXX")
trap 'rm -rf "$logs"' EXIT

# A distinct exit code, so that a test which expects a child to fail with
# status 1 cannot mistake a sanitizer report for the failure it wanted.
common="exitcode=86:log_path=$logs/report:log_exe_name=1:print_summary=1"
export UBSAN_OPTIONS="$common:print_stacktrace=1:halt_on_error=1"

status=0
# Runs the tests that ctest selects with the given options, leak detection as
# given; the whole log only when something failed, the summary otherwise.
run_tests() {
  local leaks=$1
  shift
  export ASAN_OPTIONS="$common:detect_leaks=$leaks:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
  echo "== sanitized tests $* (leak detection $leaks)"
  if ctest --test-dir "$tree" --output-on-failure -j"$jobs" "$@" >"$logs/ctest.log" 2>&1; then
    grep -E '^(100% tests passed|Total Test time)' "$logs/ctest.log" || true
  else
    cat "$logs/ctest.log"
    status=1
  fi
}
# Left to the plain build: the tests that keep several forked copies of the
# test program at once, each starting programs of its own. The sanitizers'
# allocator takes no care of fork, so a copy forked while another thread of
# the test allocated can wait for its lock for good. And the installed window
# driven by key presses sent as soon as it shows, and the click that must come
# while another writer holds the lock for a second and a half: the sanitizers'
# slower start can miss both moments.
forked_copies='^(Switch\.AReaderNeverSeesAHalfSwitchedFile|Switch\.TwoGamesSharingOnePerUserDirectoryEachKeepTheirOwnFile|SwitchUsers\.TwoUsersSwitchingAtOnceLoseNothing|Install\.WindowRunsFromTheInstalledTreeOnTheExampleData|MainWindow\.AClickWaitsForAnotherWriterWithoutBlockingAndExitsAfterIt)$'
run_tests 1 -LE leaks_by_design -E "$forked_copies"
run_tests 0 -L leaks_by_design -E "$forked_copies"

# Which programs reported what comes first, so that a cut log still shows it;
# the whole reports follow.
if compgen -G "$logs/report*" >/dev/null; then
  echo "Sanitizer reports:"
  for report in "$logs"/report*; do
    echo "${report##*/}: $(grep -m1 '^SUMMARY:' "$report" || head -n1 "$report")"
  done
  cat "$logs"/report*
  status=1
fi
exit $status
