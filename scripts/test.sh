#!/usr/bin/env bash
# Sets up a fresh Debian machine if needed, builds Aerolune and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh --tests
scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
