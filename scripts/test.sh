#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice:
# an optimised gcc build with all labels, and a clang ASan+UBSan build with
# the unit, integration and fuzz-smoke labels.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

status=0
for preset in release asan; do
  echo "=== $preset: configure and build"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  echo "=== $preset: tests"
  ctest --preset "$preset" || status=1
done
exit $status
