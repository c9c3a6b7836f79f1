#!/usr/bin/env bash
# Builds with warnings as errors and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh -DBREVIX_WERROR=ON
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
