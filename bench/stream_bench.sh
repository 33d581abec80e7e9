#!/usr/bin/env bash
# Runs stream_bench (its options pass through) on a private sound server whose default output is a
# null sink, as live_bench.sh does for the whole program.
#   stream_bench.sh [--out DIR] [--build DIR] [stream_bench options]
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$here/.." && pwd)
out=/tmp/aerolune-stream-bench
args=()
while (($#)); do
  case $1 in
    --out) out=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
bench_name=stream_bench
. "$here/bench_session.sh"
trap session_end EXIT
"$build/bench/stream_bench" "${args[@]}"
