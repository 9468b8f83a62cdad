#!/usr/bin/env bash
# Installs what is missing, builds the game and its demo content, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display found, running with an offscreen window"
  export SDL_VIDEODRIVER=offscreen
fi
cd build/release
exec ./ostrevan
