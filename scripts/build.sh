#!/usr/bin/env bash
# Configures and builds into build/ (build/bin is a complete program folder).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -- -j"$(nproc)"
