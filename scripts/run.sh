#!/usr/bin/env bash
# Sets up, builds Logrift, its user guide (Logrift.pdf) and the meter simulator metersim (release build
# in build/release) and starts Logrift from the build's program folder, build/release/bin, which holds
# what the program keeps next to itself (TMPL/, PMT/, MonData/, Logrift.pdf) and metersim.
# Arguments are passed to the program (for example /L); --build-only builds and starts nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=${LOGRIFT_RUN_BUILD:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOGRIFT_TESTS=OFF >/dev/null
# CMAKE_BUILD_PARALLEL_LEVEL, when set, limits the jobs (a shared machine); else every core.
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target logrift metersim
if [ "${1:-}" = "--build-only" ]; then
  echo "Built: $build/bin/logrift, $build/bin/metersim and $build/bin/Logrift.pdf"
  exit 0
fi
exec "$build/bin/logrift" "$@"
