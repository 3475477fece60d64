#!/usr/bin/env bash
# Makes the translators' template po/lumencrest-tools.pot anew from the texts
# marked with _(), N_() and P_() in the sources (every file that includes
# "i18n/i18n.h"), the desktop entry and the AppStream metadata, and merges it
# into each language of po/LINGUAS: new texts come in untranslated, changed
# ones marked fuzzy. With --check it changes nothing and fails when the
# template is not the one the sources give, or a language leaves a text
# untranslated or fuzzy.
# Usage: scripts/update_po.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
domain=lumencrest-tools
check=false
[ "${1:-}" = --check ] && check=true

scratch=$(mktemp -d "${TMPDIR:-/tmp}/lc-po.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
template=$scratch/$domain.pot

# The marked sources in byte order of their paths, as git lists them; outside
# a git work tree (a source tarball) found by a walk of the folders.
marked_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git grep -l --untracked -F '"i18n/i18n.h"' -- '*.cpp' '*.h' ':!i18n/' ':!*/tests/*'
  else
    find . -path './build*' -prune -o -path ./i18n -prune -o -path '*/tests' -prune -o \
      \( -name '*.cpp' -o -name '*.h' \) -type f -print | sed 's|^\./||' | LC_ALL=C sort |
      while read -r f; do grep -qF '"i18n/i18n.h"' "$f" && echo "$f"; done
  fi
}
mapfile -t sources < <(marked_sources)
# Every run of xgettext gives the header its fields, the joining ones too.
header=(--package-name=$domain --package-version=1 --msgid-bugs-address=tools@lumencrest.example
  --copyright-holder="Lumencrest tools developers" --add-location=file)
xgettext "${header[@]}" --from-code=UTF-8 --language=C++ --keyword=_ --keyword=N_ --keyword=P_:1,2 \
  --add-comments=TRANSLATORS: -o "$template" "${sources[@]}"
xgettext "${header[@]}" --join-existing --language=Desktop -o "$template" \
  packaging/org.lumencrest.configurator.desktop.in
xgettext "${header[@]}" --join-existing --its=/usr/share/gettext/its/metainfo.its -o "$template" \
  packaging/org.lumencrest.configurator.metainfo.xml.in
# The template is the same for every release (no version), has a title of
# its own and is UTF-8, as each language's file made from it.
sed -i -e 's/^"Project-Id-Version: .*/"Project-Id-Version: '$domain'\\n"/' \
  -e 's/charset=CHARSET/charset=UTF-8/' -e '1s/.*/# The texts of the Lumencrest tools, for their translators./' \
  "$template"

languages=$(grep -v '^#' po/LINGUAS)
if ! $check; then
  cp "$template" po/$domain.pot
  for language in $languages; do
    msgmerge --quiet --update --backup=none --add-location=file po/"$language".po po/$domain.pot
  done
  exit 0
fi

failed=0
if ! diff -u -I '^"POT-Creation-Date: ' po/$domain.pot "$template"; then
  echo "po/$domain.pot is not what the sources mark: run scripts/update_po.sh" >&2
  failed=1
fi
for language in $languages; do
  said=$(msgfmt --check --statistics -o /dev/null po/"$language".po 2>&1)
  if ! [[ $said =~ ^[0-9]+\ translated\ messages?\.$ ]] || ! msgcmp po/"$language".po "$template"; then
    echo "po/$language.po: $said" >&2
    failed=1
  fi
done
exit $failed
