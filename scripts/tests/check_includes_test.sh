#!/usr/bin/env bash
# Runs scripts/check_includes.sh on a scratch tree: includes that climb out
# of their library (quoted, spaced, in angle brackets, out of the tree, from
# a test into another library, from files and folders named like options)
# are each named; includes within the library, a test's include of its
# library's private header, comments and ignored build trees are not. A
# clean tree passes silently; a tree that is no git work tree fails.
set -euo pipefail
check=$(cd "$(dirname "$0")/.." && pwd)/check_includes.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
git init -q .

put() { mkdir -p -- "$(dirname -- "$1")" && printf '%s\n' "$2" >"$1"; }
put CMakeLists.txt ''
put .gitignore 'build*/'
put liba/CMakeLists.txt ''
put liba/a.cpp '#include "../libb/b.h"
#include "sub/../a.h"
  #  include   "./../libb/b.h"
// #include "../libb/b.h"
#include "a.h"'
put liba/sub/x.cpp '#include "../a.h" // a < b'
put liba/tests/CMakeLists.txt ''
put liba/tests/a_test.cpp '#include "../private.h"
#include "../../libb/b.h"'
put liba/tests/deep/t.cpp '#include "../../private.h"'
put libb/CMakeLists.txt ''
put libb/b.cpp '#include <../liba/a.h>
#include "../../../outside.h"'
put 'libb/odd name:1.h' '#include "../liba/a.h"'
put -n/CMakeLists.txt ''
put -n/-x.cpp '#include "../liba/a.h"'
put build/gen.cpp '#include "../liba/a.h"'
put main.cpp '#include "../elsewhere/x.h"'

status=0
"$check" "$scratch" 2>err || status=$?
expected='-n/-x.cpp:1: #include "../liba/a.h" climbs out of -n/
liba/a.cpp:1: #include "../libb/b.h" climbs out of liba/
liba/a.cpp:3: #  include   "./../libb/b.h" climbs out of liba/
liba/tests/a_test.cpp:2: #include "../../libb/b.h" climbs out of liba/
libb/b.cpp:1: #include <../liba/a.h> climbs out of libb/
libb/b.cpp:2: #include "../../../outside.h" climbs out of libb/
libb/odd name:1.h:1: #include "../liba/a.h" climbs out of libb/
main.cpp:1: #include "../elsewhere/x.h" climbs out of ./'
failed=0
if [ "$status" != 1 ] || [ "$(cat err)" != "$expected" ]; then
  echo "offending tree: status $status, stderr:" >&2
  cat err >&2
  failed=1
fi

rm liba/a.cpp liba/tests/a_test.cpp libb/b.cpp 'libb/odd name:1.h' -- -n/-x.cpp main.cpp
status=0
"$check" "$scratch" >out 2>err || status=$?
if [ "$status" != 0 ] || [ -s out ] || [ -s err ]; then
  echo "clean tree: status $status, output:" >&2
  cat out err >&2
  failed=1
fi

# A tree the check cannot list is an error, not a pass.
rm -rf .git
status=0
"$check" "$scratch" 2>err || status=$?
if [ "$status" != 2 ] || [ "$(cat err)" != "check_includes.sh: $(pwd -P) is not a git work tree" ]; then
  echo "tree without git: status $status, stderr:" >&2
  cat err >&2
  failed=1
fi
exit $failed
