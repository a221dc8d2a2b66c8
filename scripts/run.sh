#!/usr/bin/env bash
# Sets up, builds Logrift (release build in build/release) and starts it from the build's program
# folder, build/release/bin, which holds what the program keeps next to itself (TMPL/, PMT/, MonData/).
# Arguments are passed to the program (for example /L).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=${LOGRIFT_RUN_BUILD:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOGRIFT_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target logrift
exec "$build/bin/logrift" "$@"
