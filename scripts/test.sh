#!/usr/bin/env bash
# Installs what is missing, then builds and runs the tests three times:
# an optimised gcc build with all labels, a clang ASan+UBSan build with
# the unit, integration and fuzz-smoke labels, and a clang ThreadSanitizer
# build with the integration and threading labels. The thread checker's
# pass also compiles every header of src/ on its own (headers-check) and
# every source of src/ on its own, outside the unity batches
# (sources-check).
# Each sanitizer stage builds only the test programs of the labels it runs
# (OSTREVAN_TEST_LABELS in CMakePresets.json). The thread checker's stage
# copies the demo data the release stage made (OSTREVAN_DATA_FROM) instead of
# drawing it again with its own, several times slower, single-threaded tools;
# the ASan stage makes its own, so the data tools run under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
# ccache finds the objects of an earlier build of another checkout of the tree.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

status=0
for preset in release asan tsan; do
  echo "=== $preset: configure and build"
  if [ "$preset" = tsan ]; then
    cmake --preset tsan -DOSTREVAN_DATA_FROM="$PWD/build/release"
  else
    cmake --preset "$preset"
  fi
  cmake --build --preset "$preset"
  if [ "$preset" = tsan ]; then
    # clang's front end is the faster of the two compilers'
    echo "=== tsan: every header, and every source of the areas, on its own"
    cmake --build --preset tsan --target headers-check sources-check
  fi
  echo "=== $preset: tests"
  ctest --preset "$preset" || status=1
done
exit $status
