#!/usr/bin/env bash
# Checks what the package installs for desktops and man as distributions do:
# the desktop entry and the AppStream metadata of a build tree, with the
# translations merged in (desktop-file-validate; appstreamcli, pedantic hints
# included), and every man page
# (groff with all warnings). Any complaint fails it.
# Usage: scripts/check_desktop_files.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
tree=$1
failed=0

complain() {
  echo "$1:" >&2
  printf '%s\n' "$2" | sed 's/^/  /' >&2
  failed=1
}

for entry in "$tree"/packaging/*.desktop; do
  said=$(desktop-file-validate "$entry" 2>&1) || true
  [ -z "$said" ] || complain "$entry" "$said"
done

for metainfo in "$tree"/packaging/*.metainfo.xml; do
  status=0
  said=$(appstreamcli validate --no-net --pedantic --strict "$metainfo" 2>&1) || status=$?
  [ $status -eq 0 ] && [ "$said" = "✔ Validation was successful." ] || complain "$metainfo" "$said"
done

for page in docs/man/*.1; do
  said=$(groff -man -ww -z "$page" 2>&1) || true
  [ -z "$said" ] || complain "$page" "$said"
done

[ $failed -eq 0 ] && echo "desktop entry, AppStream metadata and man pages: no complaints"
exit $failed
