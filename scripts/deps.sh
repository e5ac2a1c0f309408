#!/usr/bin/env bash
# Installs the Debian packages that the build needs (as root), or prints the
# exact command and stops. "play" needs the game's build; "test" adds the
# test tools.
set -eu
want=(build-essential cmake pkg-config libsdl2-dev libadplug-dev libsamplerate0-dev
      libsndfile1-dev libpng-dev espeak-ng)
if [ "${1:-play}" = test ]; then
  want+=(googletest libgtest-dev libbenchmark-dev clang libclang-rt-14-dev xvfb xauth
         desktop-file-utils appstream)
fi
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q || true
  apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "Some packages are missing. Install them with:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
