#!/usr/bin/env bash
# Configures and builds into ./build: the targets named, or everything (the program, its tests,
# benchmarks and fuzz targets) when none is.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" ${1:+--target "$@"}
