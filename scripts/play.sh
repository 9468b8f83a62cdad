#!/usr/bin/env bash
# Installs what is missing, builds the game and its demo content (only what the
# game needs: the program, the data packs and the tools that make them; not the
# tests, benches and other tools), and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release --target ostrevan demo_data
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display found, running with an offscreen window"
  export SDL_VIDEODRIVER=offscreen
fi
cd build/release
exec ./ostrevan
