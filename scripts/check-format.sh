#!/usr/bin/env bash
# Fails when a C++ file differs from the layout of .clang-format, naming each place.
# Checks every tracked .cpp and .h, or only the files given.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 2
fi
if [ $# -gt 0 ]; then
  clang-format --dry-run --Werror "$@"
else
  git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run --Werror
fi
