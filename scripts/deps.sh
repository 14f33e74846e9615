#!/usr/bin/env bash
# Installs the Debian 12 packages the program needs to build, run and test.
# Only missing packages are installed; needs root (or sudo) when something is missing.
set -euo pipefail
packages=(
  build-essential cmake
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
  libsqlite3-dev libsimpleini-dev libxlsxwriter-dev libgl-dev libicu-dev sqlite3 unzip
  libpq-dev postgresql
  fonts-dejavu-core
  clang libclang-rt-14-dev
  xvfb qt6-qpa-plugins xdotool
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
