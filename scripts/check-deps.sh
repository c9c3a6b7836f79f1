#!/usr/bin/env bash
# Checks that scripts/install-deps.sh installs everything the build requires,
# so that its set-up works on a fresh machine and not only on one that happens
# to hold more. Configures the tree into a scratch folder (nothing is built)
# and looks up the Debian package of every file that the CMake files' required
# asks found: each pkg-config module's .pc file (and those of the modules it
# requires), each find_library and find_program result, each find_package's
# configuration file or, for a find module, the files it found; the compiler
# and the build tool too. Every one must come from a package install-deps.sh
# lists or one that a listed package pulls in. The programs that the tests and
# the scripts run (pdftotext, lp, clang-format ...) are looked up the same way:
# those the tests start by name are read from their sources, the others are
# named below. The check names each file that does not, and fails.
#   --without PACKAGE   checks as if install-deps.sh did not list PACKAGE (a
#                       planted drop: the check must then fail)
set -euo pipefail
cd "$(dirname "$0")/.."

without=()
while [ $# -gt 0 ]; do
  case "$1" in
    --without)
      without+=("$2")
      shift 2
      ;;
    *)
      echo "usage: check-deps.sh [--without PACKAGE]..." >&2
      exit 2
      ;;
  esac
done

mapfile -t listed < <(bash scripts/install-deps.sh --list)
for w in "${without[@]}"; do
  kept=()
  for p in "${listed[@]}"; do [ "$p" = "$w" ] || kept+=("$p"); done
  listed=("${kept[@]}")
done
if [ ${#listed[@]} -eq 0 ]; then
  echo "check-deps: scripts/install-deps.sh --list names no package" >&2
  exit 1
fi

# The installed packages that the listed ones pull in, as apt did: their
# Pre-Depends and Depends, of alternatives the first that is installed, a
# virtual package through its installed providers.
mapfile -t installed < <(
  dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Pre-Depends}, ${Depends}\t${Provides}\n' |
    awk -F'\t' -v listed="${listed[*]}" '
    function bare(s) { gsub(/\([^)]*\)/, "", s); gsub(/[ \t]/, "", s); sub(/:.*/, "", s); return s }
    $1 ~ /^ii/ {
      have[$2] = 1
      deps[$2] = $3
      n = split($4, ps, ",")
      for (i = 1; i <= n; i++) { v = bare(ps[i]); if (v != "") providers[v] = providers[v] " " $2 }
    }
    END {
      n = split(listed, queue, " ")
      for (i = 1; i <= n; i++) {
        if (!have[queue[i]]) { print "missing " queue[i]; continue }
        seen[queue[i]] = 1
      }
      for (head = 1; head <= n; head++) {
        p = queue[head]
        if (!have[p]) continue
        print "pulled " p
        groups = split(deps[p], g, ",")
        for (j = 1; j <= groups; j++) {
          alts = split(g[j], a, "|")
          for (k = 1; k <= alts; k++) {
            name = bare(a[k])
            if (name == "") continue
            chosen = ""
            if (have[name]) chosen = name
            else if (providers[name] != "") chosen = providers[name]
            if (chosen == "") continue
            m = split(chosen, cs, " ")
            for (c = 1; c <= m; c++)
              if (!seen[cs[c]]) { seen[cs[c]] = 1; queue[++n] = cs[c] }
            break
          }
        }
      }
    }')
declare -A pulled=()
missing=()
for line in "${installed[@]}"; do
  case "$line" in
    "pulled "*) pulled[${line#pulled }]=1 ;;
    "missing "*) missing+=("${line#missing }") ;;
  esac
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "check-deps: listed but not installed (run scripts/install-deps.sh): ${missing[*]}" >&2
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if ! cmake -S . -B "$scratch" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$scratch/configure.log" 2>&1; then
  echo "check-deps: the configuration stops; scripts/install-deps.sh lacks what it asks for:" >&2
  tail -n 25 "$scratch/configure.log" >&2
  exit 1
fi
cache="$scratch/CMakeCache.txt"
cached() { sed -n "s|^$1:[A-Z]*=||p" "$cache" | head -n 1; }

# The required asks of the CMake files, one call a line, comments left out.
mapfile -t calls < <(
  find CMakeLists.txt cmake src tools tests bench \( -name CMakeLists.txt -o -name '*.cmake' \) -print0 |
    xargs -0 sed -e 's/#.*$//' | tr '\n\t' '  ' |
    grep -oiE '\b(find_package|find_library|find_program|pkg_check_modules|pkg_search_module) *\([^)]*\)' |
    grep -E '[( ]REQUIRED[ )]' || true)

files=("$(cached CMAKE_CXX_COMPILER)" "$(cached CMAKE_MAKE_PROGRAM)")
modules=()
for call in "${calls[@]}"; do
  read -ra words <<<"$(sed -E 's/^([A-Za-z_]+) *\((.*)\)$/\1 \2/' <<<"$call")"
  command="${words[0],,}"
  first="${words[1]}"
  case "$command" in
    find_library | find_program)
      files+=("$(cached "$first")")
      ;;
    pkg_check_modules | pkg_search_module)
      for w in "${words[@]:2}"; do
        case "$w" in
          REQUIRED | QUIET | NO_CMAKE_PATH | NO_CMAKE_ENVIRONMENT_PATH | IMPORTED_TARGET | GLOBAL) ;;
          *) modules+=("$(sed -E 's/[<>=!].*//' <<<"$w")") ;;
        esac
      done
      files+=("$(cached PKG_CONFIG_EXECUTABLE)")
      ;;
    find_package)
      dir=$(cached "${first}_DIR")
      if [ -n "$dir" ] && [ "${dir%-NOTFOUND}" = "$dir" ]; then
        # A package's configuration file, and each component's.
        names=("$first")
        in_components=""
        for w in "${words[@]:2}"; do
          case "$w" in
            COMPONENTS) in_components=1 ;;
            REQUIRED | CONFIG | NO_MODULE | QUIET | OPTIONAL_COMPONENTS) in_components="" ;;
            *) [ -n "$in_components" ] && names+=("$first$w") ;;
          esac
        done
        for n in "${names[@]}"; do
          d=$(cached "${n}_DIR")
          for f in "$d/${n}Config.cmake" "$d/${n,,}-config.cmake"; do
            [ -f "$f" ] && files+=("$f")
          done
        done
      else
        # A find module: the files it found, cached under its name.
        key=$(tr -d '_' <<<"${first^^}")
        while IFS= read -r entry; do
          name="${entry%%:*}"
          name=$(tr -d '_' <<<"${name^^}")
          [ "${name#"$key"}" != "$name" ] && files+=("${entry#*=}")
        done < <(grep -E '^[^#/][^:]*:FILEPATH=/' "$cache" || true)
        [ "$first" = "PkgConfig" ] && files+=("$(cached PKG_CONFIG_EXECUTABLE)")
      fi
      ;;
  esac
done
# The programs the tests start by name (QProcess start/execute with a
# program name, in lower case unlike the SQL a connection executes; the
# shell of a script they write), and those the scripts and the program run:
# each must be on the PATH and come from a listed package (or one that is
# always installed).
mapfile -t test_programs < <(
  grep -rlZ --include='*.cpp' --include='*.h' QProcess tests |
    xargs -0 -r grep -hoE '(start|execute)\(QStringLiteral\("[a-z][a-z0-9_.+-]*"\)' |
    sed -E 's/.*\("([^"]+)"\)$/\1/'
  grep -rhoE '#!/bin/[a-z]+' tests | sed 's|#!||')
# check-format.sh (clang-format, git), the printer hand-over (lp), the README's run without a display,
# the X server of the real-screen test (its name is not lower case).
script_programs=(clang-format git lp xvfb-run xauth Xvfb)
programs=()
mapfile -t wanted < <(printf '%s\n' "${test_programs[@]}" "${script_programs[@]}" | sort -u)
for prog in "${wanted[@]}"; do
  if path=$(command -v "$prog" 2>/dev/null) && [ -n "$path" ] && [ "${path#/}" != "$path" ]; then
    files+=("$path")
  else
    files+=("/usr/bin/$prog")
  fi
  programs+=("$prog")
done
# Qt's private headers the sources include (<qpa/...>, <private/...>): the
# Qt6::...Private targets that carry them ask for nothing CMake checks.
mapfile -t private_headers < <(
  grep -rhoE '#include <(qpa|private)/[A-Za-z0-9_]+\.h>' src tools tests bench |
    sed -E 's/#include <(.*)>/\1/' | sort -u)
for h in "${private_headers[@]}"; do
  found=$(find /usr/include -path "*/Qt*/$h" -print -quit 2>/dev/null)
  files+=("${found:-/usr/include/$h}")
done
declare -A module_seen=()
while [ ${#modules[@]} -gt 0 ]; do
  m="${modules[0]}"
  modules=("${modules[@]:1}")
  [ -n "${module_seen[$m]:-}" ] && continue
  module_seen[$m]=1
  files+=("$(pkg-config --variable=pcfiledir "$m")/$m.pc")
  while read -r required _; do
    [ -n "$required" ] && modules+=("$required")
  done < <(pkg-config --print-requires --print-requires-private "$m")
done

mapfile -t files < <(printf '%s\n' "${files[@]}" | grep -v -e '^$' -e '-NOTFOUND$' | sort -u)
problems=()
# Packages every Debian system holds (coreutils, dash ...), installed or not by the list.
declare -A essential=()
while IFS=$'\t' read -r p e; do
  [ "$e" = yes ] && essential[$p]=1
done < <(dpkg-query -W -f='${Package}\t${Essential}\n')
# The packages of every file in one look-up; a link or an alternative that
# belongs to none is looked up by the file it leads to, also by its name
# before /usr was merged into the root.
declare -A owner=()
lookup() {
  local out path pkgs
  out=$(dpkg -S "$@" 2>/dev/null | grep -v '^diversion ' || true)
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    path="${line#*: }"
    pkgs=$(sed -E 's/: \/.*$//; s/:[a-z0-9]+(,|$)/\1/g; s/,//g' <<<"$line")
    owner[$path]="${owner[$path]:-} $pkgs"
  done <<<"$out"
}
lookup "${files[@]}"
for f in "${files[@]}"; do
  if [ -z "${owner[$f]:-}" ]; then
    real=$(readlink -f "$f")
    for alt in "$real" "${real/#\/usr\//\/}"; do
      lookup "$alt"
      if [ -n "${owner[$alt]:-}" ]; then
        owner[$f]="${owner[$alt]}"
        break
      fi
    done
  fi
  if [ ! -e "$f" ]; then
    problems+=("$f: not found")
    continue
  fi
  if [ -z "${owner[$f]:-}" ]; then
    problems+=("$f: belongs to no Debian package")
    continue
  fi
  ok=""
  for p in ${owner[$f]}; do
    [ -n "${pulled[$p]:-}" ] && ok=1
  done
  for p in ${owner[$f]}; do
    [ -n "${essential[$p]:-}" ] && ok=1
  done
  [ -n "$ok" ] || problems+=("$f: from${owner[$f]}, which scripts/install-deps.sh does not install")
done

if [ ${#problems[@]} -gt 0 ]; then
  echo "check-deps: the build asks for files, or the tests and scripts run programs, that" \
    "scripts/install-deps.sh does not provide:" >&2
  printf '  %s\n' "${problems[@]}" >&2
  exit 1
fi
echo "check-deps: every file the build asks for, and every program the tests and scripts run" \
  "(${#programs[@]}), comes from a package scripts/install-deps.sh installs"
