#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the game and the tests need.
# Runs apt only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev
  # lld: the faster linker, taken when present (cmake/Ostrevan.cmake)
  lld
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  zlib1g-dev libpng-dev libfreetype-dev fonts-ipafont-gothic
  # librsvg: draws the demo art from its SVG sources (data/art/) at build time
  librsvg2-dev librsvg2-bin
  libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libogg-dev libvorbis-dev nettle-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  # xfonts-base: the fonts SDL's X11 message boxes need to open under xvfb-run
  xvfb xauth xfonts-base
  # the desktop walk (tests/desktop/): X input events, Xlib for its screen
  # grabs, and the X fonts in which SDL's boxes show Japanese
  xdotool libx11-dev xfonts-intl-japanese
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
