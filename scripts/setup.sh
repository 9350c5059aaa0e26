#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the application need.
# Idempotent: apt-get runs only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache ninja-build git
  juce-modules-source libasound2-dev libcurl4-gnutls-dev libfreetype-dev libgl-dev
  libgtk-3-dev libwebkit2gtk-4.0-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev
  libxcursor-dev libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
  libwxgtk3.2-dev libboost-serialization-dev libboost-dev libtag1-dev
  libmp3lame-dev libmpg123-dev libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libqm-dsp-dev libaubio-dev aubio-tools librubberband-dev libsoundtouch-dev libfftw3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth xdotool sox lame ffmpeg python3 python3-mutagen xdg-utils
  fonts-dejavu-core openssl libsecret-1-dev
  fluidsynth fluid-soundfont-gm bpm-tools
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
