#!/usr/bin/env bash
# Runs the test suite of a sanitizer build tree (LC_SANITIZE=ON) and fails on
# any sanitizer report, also one from a child process whose output a test
# captured or threw away: every report is written to a log directory as well.
# LeakSanitizer is on everywhere; scripts/lsan.supp names the allocations of
# GTK, GLib and fontconfig that live until the process ends.
# Usage: scripts/sanitized_ctest.sh BUILD_DIR [JOBS [CTEST_OPTION...]]
# (ctest's options choose tests: -R Desktop runs the desktop tests alone).
set -euo pipefail
# In English, as ./test.sh runs the suite.
export LC_ALL=C.UTF-8
unset LANGUAGE
tree=$(cd "$1" && pwd)
jobs=${2:-2}
shift $(($# < 2 ? $# : 2))

logs=$(mktemp -d "${TMPDIR:-/tmp}/lc-sanitizer-logs.XXXXXX")
trap 'rm -rf "$logs"' EXIT

# A distinct exit code, so that a test which expects a child to fail with
# status 1 cannot mistake a sanitizer report for the failure it wanted.
common="exitcode=86:log_path=$logs/report:log_exe_name=1:print_summary=1"
export UBSAN_OPTIONS="$common:print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp:print_suppressions=0"

status=0
# Runs the tests that ctest selects with the given options; the whole log
# only when something failed, the summary otherwise.
run_tests() {
  export ASAN_OPTIONS="$common:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
  echo "== sanitized tests $*"
  # A hang fails after five minutes, as in the plain run.
  if ctest --test-dir "$tree" --output-on-failure -j"$jobs" --timeout 300 "$@" >"$logs/ctest.log" 2>&1; then
    grep -E '^(100% tests passed|Total Test time)' "$logs/ctest.log" || true
  else
    cat "$logs/ctest.log"
    status=1
  fi
}
run_tests "$@"

# LeakSanitizer's note that a thread of an exiting program ran on during its
# check is no report: drop it, and the files it leaves empty.
noise='^==.*==Running thread [0-9]+ was not suspended\. False leaks are possible\.$'
for report in "$logs"/report*; do
  [ -e "$report" ] || continue
  grep -v -E "$noise" "$report" >"$report.kept" || true
  if [ -s "$report.kept" ]; then mv "$report.kept" "$report"; else rm -f "$report" "$report.kept"; fi
done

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
