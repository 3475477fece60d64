#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
# Sourced by run.sh and test.sh; as a non-root user it prints the apt-get line and stops.
lc_packages=(
  g++ cmake make pkg-config clang-format
  libgtest-dev libgtk-3-dev libpng-dev zlib1g-dev
  xvfb xauth xdotool imagemagick less util-linux diffutils
  clang libclang-rt-14-dev libfuzzer-14-dev
  librsvg2-bin desktop-file-utils appstream groff-base man-db dpkg-dev lintian
)

lc_install_deps() {
  local missing=() p
  for p in "${lc_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q >/dev/null
  apt-get install -y -q "${missing[@]}" >/dev/null
}
