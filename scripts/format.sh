#!/usr/bin/env bash
# Applies the house style (.clang-format) to every C++ file in the repository.
# With --check it changes nothing and fails, listing the files, when any differs.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
format=clang-format-$lc_llvm_version

mapfile -t files < <(git ls-files -co --exclude-standard '*.cpp' '*.h')
[ ${#files[@]} -gt 0 ] || exit 0

if [ "${1:-}" = "--check" ]; then
  bad=()
  for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    "$format" --style=file "$f" | cmp -s - "$f" || bad+=("$f")
  done
  if [ ${#bad[@]} -gt 0 ]; then
    echo "Not in the house style (run scripts/format.sh):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
  fi
  exit 0
fi
"$format" --style=file -i "${files[@]}"
