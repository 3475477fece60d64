#!/usr/bin/env bash
# Builds the Debian package of the tools and prints its path. It uses a build
# tree of its own, build/package, configured without tests, so it needs
# neither GoogleTest nor Xvfb (GoogleTest is hidden from it to prove that),
# and compiles with the flags dpkg-buildflags gives a Debian package,
# hardening included.
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/deps.sh
lc_install_deps

tree=build/package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CFLAGS CXXFLAGS LDFLAGS

log=$(mktemp "${TMPDIR:-/tmp}/lc-package.XXXXXX")
trap 'rm -f "$log"' EXIT
# The prefix is the package's, so that what the programs know of it (the
# catalogues' folder where /proc cannot tell them their own) is right.
if ! { cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr \
         -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON --no-warn-unused-cli &&
       cmake --build "$tree" -j"$(nproc)" &&
       (cd "$tree" && cpack -G DEB); } >"$log" 2>&1; then
  cat "$log" >&2
  echo "Building the Debian package failed" >&2
  exit 1
fi
sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$log"
