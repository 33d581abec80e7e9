#!/usr/bin/env bash
# Sets up a fresh Debian machine if needed, builds Aerolune and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
scripts/build.sh
exec "build/Aerolune 4.2/bin/aerolune" "$@"
