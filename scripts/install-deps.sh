#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Does nothing when they are all present. With --list, prints the packages,
# one a line, and installs nothing (scripts/check-deps.sh reads them so).
set -euo pipefail
pkgs=(
  build-essential g++ cmake ninja-build ccache pkg-config clang-format git
  qt6-base-dev qt6-base-private-dev qt6-base-dev-tools libqt6opengl6-dev qt6-qpa-plugins libgl-dev
  libsodium-dev libargon2-dev libssl-dev zlib1g-dev
  poppler-utils xvfb xauth openbox xdotool cups-client fonts-dejavu-core fonts-noto-core
)
# The system's SQLCipher where the archive's is 4.5 or later (Debian 13);
# else the build compiles the release kept in third_party/.
sqlcipher=$(apt-cache policy libsqlcipher-dev 2>/dev/null | sed -n 's/^ *Candidate: *//p')
if [ -n "$sqlcipher" ] && [ "$sqlcipher" != "(none)" ] && dpkg --compare-versions "$sqlcipher" ge 4.5; then
  pkgs+=(libsqlcipher-dev)
fi
if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${pkgs[@]}"
  exit 0
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
