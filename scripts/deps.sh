#!/usr/bin/env bash
# Installs the Debian packages that the build needs (as root), or prints the
# exact command and stops. "play" needs the game's build; "web" adds the
# browser build (./web); "webtest" the headless browsers (chromium,
# firefox-esr) and npm their tests need; "scores" the score server's libraries; "test" all of it and the test tools;
# "bench" what bench/run measures with (Google Benchmark, Xvfb, PulseAudio, stress-ng, XTest).
set -eu
want=(build-essential cmake pkg-config libsdl2-dev libpulse-dev libadplug-dev libsamplerate0-dev
      libsndfile1-dev libpng-dev libx11-dev espeak-ng libcurl4-openssl-dev nlohmann-json3-dev)
what=${1:-play}
case $what in web|webtest|test) want+=(emscripten dpkg-dev debian-archive-keyring) ;; esac
case $what in win|test) want+=(g++-mingw-w64-x86-64 wine wine64 zip dpkg-dev debian-archive-keyring) ;; esac
case $what in webtest|test)
  want+=(chromium firefox-esr)
  command -v npm >/dev/null 2>&1 || want+=(npm)  # Node may come with its own npm
esac
case $what in scores|test)  # quintrel-scores (server/), its tests on SQLite and PostgreSQL, curl for its load test
  want+=(libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpqxx-dev postgresql curl) ;;
esac
case $what in bench)
  want+=(libbenchmark-dev googletest libgtest-dev xvfb xauth pulseaudio pulseaudio-utils stress-ng
         libxtst-dev libxext-dev) ;;
esac
if [ "$what" = test ]; then
  want+=(googletest libgtest-dev libbenchmark-dev clang libclang-rt-14-dev xvfb xauth
         desktop-file-utils appstream xdotool pulseaudio pulseaudio-utils)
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
