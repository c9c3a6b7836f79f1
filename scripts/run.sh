#!/usr/bin/env bash
# Builds, adds the sample company to the program folder while it has no
# company, and starts the program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
home="${BREVIX_HOME:-$PWD/build/bin}"
mkdir -p "$home"

# Files of companies and years: M/S/X/F<id>.sdb and every .mdb file that is
# not one of the installation's own.
has_company_files() {
  local f name
  for f in "$home"/*; do
    [ -f "$f" ] || continue
    name="$(basename "$f")"
    case "${name,,}" in
      vlsysdb.mdb | vldatset1.mdb | settings.mdb | datawork.mdb) ;;
      [msxf][0-9]*.sdb | *.mdb) return 0 ;;
    esac
  done
  return 1
}

# A folder with no company gets the sample: no company list, or the empty one
# a start of the program copies from its template (--force replaces that list
# and the other installation files; mkdata itself refuses a folder that holds
# a company). A folder with company files is left alone (a lost company list
# is the program's to report).
if ! has_company_files; then
  if [ ! -e "$home/VLSYSDB.MDB" ] ||
    [ "$(./build/bin/dbshell "$home/VLSYSDB.MDB" "SELECT count(*) FROM NewMst" 2>/dev/null)" = 0 ]; then
    ./build/bin/mkdata --sample "$home" --force
  fi
fi
# A program folder elsewhere gets the report definitions it lacks.
if [ "$(cd "$home" && pwd)" != "$PWD/build/bin" ]; then
  for f in build/bin/*.rpt; do
    if [ -e "$f" ] && [ ! -e "$home/$(basename "$f")" ]; then cp "$f" "$home/"; fi
  done
fi
export BREVIX_HOME="$home"
exec ./build/bin/brevix-erp "$@"
