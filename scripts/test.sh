#!/usr/bin/env bash
# Builds with warnings as errors and runs every test headless. JOBS (else
# CTEST_PARALLEL_LEVEL, else the number of processors) sets how many tests
# run at once.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-${CTEST_PARALLEL_LEVEL:-$(nproc)}}"
./scripts/build.sh -DBREVIX_WERROR=ON
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" "$@"
