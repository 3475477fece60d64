#!/usr/bin/env bash
# Fails when a source file includes a header through "../" out of its own
# library's folder: such an include reaches another library's private files
# behind the build's back. A library's folder is the nearest one above the
# file with a CMakeLists.txt; a file under a tests/ folder belongs to the
# library holding that folder, so a test may include its library's private
# headers as "../x.h". Prints FILE:LINE for each offence and exits 1; exits 2
# when TREE is no git work tree.
# Usage: scripts/check_includes.sh [TREE]   (default: this repository)
# TREE must be a git work tree; untracked files count, ignored ones do not.
set -euo pipefail
tree=${1:-"$(dirname "$0")/.."}
cd "$tree"
top=$(pwd -P)
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "check_includes.sh: $top is not a git work tree" >&2
  exit 2
fi

# The folder, relative to the top, of the library that file belongs to.
library_of() {
  local dir
  dir=$(dirname -- "$1")
  case "/$dir/" in
  */tests/*)
    # The folder holding the outermost tests/ folder on the path.
    dir=/$dir
    dir=${dir%%/tests/*}
    dir=${dir%/tests}
    dir=${dir#/}
    printf '%s\n' "${dir:-.}"
    return
    ;;
  esac
  while [ "$dir" != . ] && [ ! -f "$dir/CMakeLists.txt" ]; do
    dir=$(dirname -- "$dir")
  done
  printf '%s\n' "$dir"
}

# True when path (relative to the top, "." for the top; absolute when it
# leaves the tree) is within folder.
inside() {
  [ "${1#/}" = "$1" ] && { [ "$2" = . ] || [ "$1" = "$2" ] || [ "${1#"$2"/}" != "$1" ]; }
}

# Only includes with a ".." part can climb; "lib/x.h" is found on the include path.
climbing='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]*/)?\.\.(/|[">])'
found=0
while IFS= read -r -d '' file; do
  matches=$(grep -nE "$climbing" -- "$file" || true)
  library=$(library_of "$file")
  while IFS= read -r match; do
    line=${match%%:*}
    text=${match#*:}
    target=$(sed -E 's/^[^<"]*[<"]([^">]*)[">].*$/\1/' <<<"$text")
    resolved=$(realpath -m -- "$(dirname -- "$file")/$target")
    case "$resolved" in
    "$top") resolved=. ;;
    "$top"/*) resolved=${resolved#"$top"/} ;;
    esac
    # <../x.h> is looked for on the include path: never within the library.
    if [[ $text =~ include[[:space:]]*\< ]] || ! inside "$resolved" "$library"; then
      printf '%s:%s: %s climbs out of %s/\n' "$file" "$line" "$(sed -E 's/^[[:space:]]+//' <<<"$text")" "$library" >&2
      found=1
    fi
  done <<<"$matches"
done < <(git ls-files -z -co --exclude-standard -- '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hh' '*.hpp' '*.hxx' '*.inc' '*.h.in' |
  xargs -0 -r grep -slZE "$climbing" --)
exit $found
