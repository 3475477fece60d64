#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
# Sourced by run.sh and test.sh; as a non-root user it prints the apt-get line and stops.
# The LLVM tools come in one version, named as such by the scripts: the
# formatter (scripts/format.sh), the compiler, sanitizer runtimes and
# libFuzzer of the fuzz build (scripts/fuzz.sh) and llvm-profdata and
# llvm-cov of scripts/fuzz_coverage.sh.
lc_llvm_version=14
lc_packages=(
  g++ cmake make ninja-build pkg-config
  libgtest-dev libgtk-3-dev libpng-dev zlib1g-dev
  xvfb xauth xdotool imagemagick less util-linux diffutils
  clang-format-$lc_llvm_version clang-$lc_llvm_version llvm-$lc_llvm_version
  libclang-rt-$lc_llvm_version-dev libfuzzer-$lc_llvm_version-dev
  librsvg2-bin desktop-file-utils appstream groff-base man-db dpkg-dev lintian
  libdeflate-dev
  libfftw3-dev
  zsh fish bash-completion strace acl
  gettext locales
)

# The build trees the scripts make use Ninja, which starts a two-core build's
# steps sooner than make; a tree made before keeps the generator it has.
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}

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
