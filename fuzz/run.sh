#!/usr/bin/env bash
# Runs one fuzz target for longer than the tests do: fuzz/run.sh <preferences|chime_set|note_names> [runs]
# (default 10 000 000 inputs), at low priority, from the committed seeds. New inputs go to
# build/fuzz-work/<target>, a finding to build/fuzz-findings/<target>/. Needs the targets built
# (scripts/build.sh builds them where clang's libFuzzer is available).
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: fuzz/run.sh <preferences|chime_set|note_names> [runs]}
runs=${2:-10000000}
bin=build/fuzz-clang/fuzz_$target
[ -x "$bin" ] || { echo "fuzz/run.sh: $bin is not built (needs clang and libclang-rt-dev)" >&2; exit 1; }
mkdir -p "build/fuzz-work/$target" "build/fuzz-findings/$target"
exec nice -n 10 "$bin" -runs="$runs" -print_final_stats=1 -artifact_prefix="build/fuzz-findings/$target/" \
  "build/fuzz-work/$target" "fuzz/corpus/$target"
