#!/usr/bin/env bash
# The long run of the switch's kill trials: configctl set, a click in a
# process of its own and a click in the real window, each killed 100 times (SIGKILL and SIGTERM in turn) at random moments, then the
# two-user stress and the two games sharing one per-user directory. Every
# trial must leave the settings file old or new, never half-switched.
#   scripts/soak.sh [KILLS]      (default 100 of each)
# ./test.sh runs the same tests with 20 kills each.
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${1:-100}
tree=build
cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$tree" -j2 --target switch_test switch_users_test rewrite_faults_test desktop_test configctl configurator >/dev/null
export LC_KILL_TRIALS=$kills
"$tree/bin/switch_test" --gtest_filter='Switch.Kill*:Switch.TwoGames*:Switch.AReader*'
"$tree/bin/rewrite_faults_test" --gtest_filter='RewriteFaults.KillDuringAClick*'
"$tree/bin/desktop_test" --gtest_filter='Desktop.KillDuringAClick*'
"$tree/bin/switch_users_test" --gtest_filter='SwitchUsers.TwoUsers*'
