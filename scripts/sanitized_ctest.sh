#!/usr/bin/env bash
# Runs the test suite of a sanitizer build tree (LC_SANITIZE=ON) and fails on
# any sanitizer report, also one from a child process whose output a test
# captured or threw away: every report is written to a log directory as well.
# LeakSanitizer stays on everywhere except under configurator/, whose settings
# model never frees its strings and nodes by design and whose GTK window
# leaks at exit.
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

# The directories that hold tests, as ctest knows them.
dirs=$(sed -n 's/^subdirs("\(.*\)")$/\1/p' "$tree/CTestTestfile.cmake")

status=0
for dir in $dirs; do
  # A folder of support code alone has no tests of its own to run.
  ctest --test-dir "$tree/$dir" -N | grep -q '^Total Tests: 0$' && continue
  leaks=1
  [ "$dir" = configurator ] && leaks=0
  export ASAN_OPTIONS="$common:detect_leaks=$leaks:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
  echo "== sanitized tests in $dir (leak detection $leaks)"
  # The whole log only when something failed; the summary otherwise.
  if ctest --test-dir "$tree/$dir" --output-on-failure -j"$jobs" >"$logs/ctest.log" 2>&1; then
    grep -E '^(100% tests passed|Total Test time)' "$logs/ctest.log" || true
  else
    cat "$logs/ctest.log"
    status=1
  fi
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
