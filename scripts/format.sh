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
  present=()
  for f in "${files[@]}"; do [ -f "$f" ] && present+=("$f"); done
  # One clang-format for every file; it names each file that would change.
  report=$("$format" --style=file --dry-run --Werror "${present[@]}" 2>&1) && exit 0
  mapfile -t bad < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$report" | sort -u)
  if [ ${#bad[@]} -eq 0 ]; then
    echo "$report" >&2
    exit 1
  fi
  echo "Not in the house style (run scripts/format.sh):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
"$format" --style=file -i "${files[@]}"
