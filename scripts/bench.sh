#!/usr/bin/env bash
# Builds and runs every benchmark; each prints "name: value unit" lines.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen
# Full sizes; the test command's run takes the smallest (BENCH_SMALLEST=1).
unset BENCH_SMALLEST
for b in build/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
