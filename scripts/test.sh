#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test; then builds
# the fuzz targets with clang and runs each for a few seconds from its committed corpus, so that they
# keep building and running (LOGRIFT_FUZZ_SECONDS per target, default 5; 0 leaves them out).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh fuzz
build=${LOGRIFT_TEST_BUILD:-build/asan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLOGRIFT_SANITIZE=ON -DLOGRIFT_WERROR=ON >/dev/null
# CMAKE_BUILD_PARALLEL_LEVEL, when set, limits the jobs of the build, the tests and the fuzz runs (a shared
# machine); else every core.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cmake --build "$build" --parallel "$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export QT_QPA_PLATFORM=offscreen
(cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 600)

fuzz_seconds=${LOGRIFT_FUZZ_SECONDS:-5}
if [ "$fuzz_seconds" != 0 ]; then
  # A fixed seed, so that a run that fails can be run again the same way.
  FUZZ_JOBS=$jobs FUZZ_SEED=${FUZZ_SEED:-1} FUZZ_RUNS=${FUZZ_RUNS:-100000} scripts/fuzz.sh "$fuzz_seconds"
fi
