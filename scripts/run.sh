#!/usr/bin/env bash
# Sets up a fresh Debian machine if needed, builds Aerolune and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
# Only the program and its application folder: the tests, benchmarks and fuzz targets are
# scripts/test.sh's to build.
scripts/build.sh aerolune
exec "build/Aerolune 4.2/bin/aerolune" "$@"
