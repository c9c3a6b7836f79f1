#!/usr/bin/env bash
# Configures and builds into build/ (build/bin is a complete program folder).
# Arguments are CMake options (-DBREVIX_WERROR=ON); build/ keeps them in its cache.
# JOBS sets how many compile jobs run at once (the number of processors when unset).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
elif [ $# -gt 0 ]; then
  cmake -S . -B build "$@"
fi
cmake --build build -- -j"${JOBS:-$(nproc)}"
