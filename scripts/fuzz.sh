#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, -fsanitize=fuzzer,address,undefined, in build/fuzz) and runs each
# for a given time or number of executions, whichever ends first.
#
#   scripts/fuzz.sh [seconds per target] [target ...]     (default: 60 s, every target)
#
# FUZZ_RUNS     executions per target at most (default 10000000)
# FUZZ_JOBS     targets run at once (default 3)
# FUZZ_NO_BUILD=1  run what build/fuzz already holds (while another build runs there)
# FUZZ_BUILD    the build folder (default build/fuzz)
# FUZZ_SEED     the random seed of every run (default: a new one each run)
# FUZZ_TIMEOUT  seconds one input may take before it counts as a hang (default 10; more on a loaded machine)
# FUZZ_MERGE=1  afterwards, fold what the runs found into the committed corpus (tests/fuzz/corpus),
#               keeping only inputs that reach code no other input reaches
#
# Each target's growing corpus is build/fuzz/corpus/<target> (seeded from tests/fuzz/corpus/<target>),
# its log build/fuzz/logs/<target>.log, and an input that crashes it lands in
# build/fuzz/crashes/<target>/: copy it to tests/fuzz/crashes/<target>/, where the test command replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh fuzz
seconds=${1:-60}
shift || true
runs=${FUZZ_RUNS:-10000000}
jobs=${FUZZ_JOBS:-3}
all=(rtu_reply tcp_reply hex_request ini_reader udp_search quorva_k_decode quorva_k_form workbook workbook_biff
  quorva_decode ferix600_decode quorva_p_decode ombrel850_decode quorva_r_decode quorva_r_form)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")

build=${FUZZ_BUILD:-build/fuzz}
if [ "${FUZZ_NO_BUILD:-0}" != 1 ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOGRIFT_FUZZ=ON \
    -DLOGRIFT_TESTS=OFF -DLOGRIFT_SANITIZE=OFF >/dev/null
  cmake --build "$build" --parallel "$jobs" --target "${targets[@]/#/fuzz_}"
fi

export QT_QPA_PLATFORM=offscreen
# The sanitizer keeps freed memory back (256 MB by default) and its allocator keeps what it took: over
# a long run that, not the program, is what the resident size shows growing. 64 MB still catches a use
# after free within an input, and keeps several fuzzers within a shared machine's memory.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:quarantine_size_mb=64}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
mkdir -p "$build/logs"

run_one() {
  local t=$1
  mkdir -p "$build/corpus/$t" "$build/crashes/$t"
  [ -d "tests/fuzz/corpus/$t" ] && cp -n tests/fuzz/corpus/"$t"/* "$build/corpus/$t/" 2>/dev/null || true
  local status=0
  "$build/fuzz/fuzz_$t" "$build/corpus/$t" -max_total_time="$seconds" -runs="$runs" -timeout="${FUZZ_TIMEOUT:-10}" \
    -rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1 ${FUZZ_SEED:+-seed="$FUZZ_SEED"} \
    -artifact_prefix="$build/crashes/$t/" >"$build/logs/$t.log" 2>&1 || status=$?
  local done_line
  done_line=$(grep -E '^Done [0-9]+ runs' "$build/logs/$t.log" | tail -1 || true)
  if [ $status -eq 0 ]; then
    echo "fuzz $t: ${done_line:-finished}"
  else
    echo "fuzz $t: FOUND A FAULT (exit $status), see $build/logs/$t.log and $build/crashes/$t/"
    tail -n 60 "$build/logs/$t.log" | sed "s/^/fuzz $t: /"
  fi
  if [ "${FUZZ_MERGE:-0}" = 1 ] && [ $status -eq 0 ]; then
    mkdir -p "tests/fuzz/corpus/$t"
    "$build/fuzz/fuzz_$t" -merge=1 -use_counters=0 "tests/fuzz/corpus/$t" "$build/corpus/$t" \
      >>"$build/logs/$t.merge.log" 2>&1 || echo "fuzz $t: merge failed"
  fi
  return $status
}

failed=0
running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ $running -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ $running -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed
