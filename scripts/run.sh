#!/usr/bin/env bash
# Builds, creates the sample program folder when it has no company files yet,
# and starts the program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
home="${BREVIX_HOME:-$PWD/build/bin}"
mkdir -p "$home"
if [ ! -e "$home/VLSYSDB.MDB" ]; then
  ./build/bin/mkdata --sample "$home"
fi
# A program folder elsewhere gets the report definitions it lacks.
if [ "$(cd "$home" && pwd)" != "$PWD/build/bin" ]; then
  for f in build/bin/*.rpt; do
    if [ -e "$f" ] && [ ! -e "$home/$(basename "$f")" ]; then cp "$f" "$home/"; fi
  done
fi
export BREVIX_HOME="$home"
exec ./build/bin/brevix-erp "$@"
