#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Logrift need.
# Idempotent: when everything is present it installs nothing and prints nothing.
# "scripts/setup.sh fuzz" adds what scripts/fuzz.sh needs (clang with its libFuzzer and sanitizer runtimes).
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
  qt6-qpa-plugins qt6-image-formats-plugins libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfreexl-dev libmodbus-dev socat
  python3 python3-pymodbus python3-xlrd
  fonts-dejavu-core xvfb adwaita-icon-theme
  openbox xdotool # a window manager and its key driver: the desktop tests run the program under them
)
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
