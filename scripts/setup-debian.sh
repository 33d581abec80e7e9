#!/usr/bin/env bash
# Installs what building, running and testing Aerolune needs on Debian, if it is missing.
# With --tests, also what only the tests use: clang and its fuzzer runtime for the fuzz targets.
set -euo pipefail
tests=false
[ "${1:-}" = "--tests" ] && tests=true
packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev libfluidsynth-dev libpulse-dev
          fluid-soundfont-gm libgtest-dev libbenchmark-dev fonts-dejavu-core
          desktop-file-utils shared-mime-info python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The fuzz targets of the file readers need clang and its fuzzer runtime (Debian 12's names); the
# build skips them without, so a machine that cannot have these still builds and tests.
$tests || exit 0
optional=(clang libclang-rt-14-dev)
missing=()
for p in "${optional[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing, for the fuzz targets: ${missing[*]}"
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}" ||
    echo "Not installed: ${missing[*]}; the fuzz targets will be skipped"
fi
