#!/usr/bin/env bash
# Builds the core's fuzz harnesses under ASan+UBSan into build-fuzz/ (or
# $PALOMITH_FUZZ_BUILD_DIR) and runs each for SECONDS (default 60), one after
# another. Clang and its fuzzer and sanitizer runtimes are installed when
# missing. The checked-in seeds under fuzz/corpus/ are only read; what the
# runs learn goes to build-fuzz/corpus/<harness>/, inputs that crash, hang or
# break a property to build-fuzz/findings/<harness>/, the output of each run
# to build-fuzz/logs/<harness>.log. Fails when any harness found something.
#
#   scripts/fuzz.sh [SECONDS] [HARNESS...]     e.g. scripts/fuzz.sh 120 paths cp1252
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PALOMITH_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
shift || true
max_len="${PALOMITH_FUZZ_MAX_LEN:-32768}"

"$root/scripts/setup.sh" fuzz

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPALOMITH_CORE_ONLY=ON -DPALOMITH_FUZZ=ON -DPALOMITH_BUILD_TESTS=OFF -DPALOMITH_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target palomith_fuzzers

if (($#)); then
  harnesses=("$@")
else
  harnesses=()
  for source in "$root"/fuzz/fuzz_*.cpp; do
    name="$(basename "$source" .cpp)"
    harnesses+=("${name#fuzz_}")
  done
fi

export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
# The harnesses write their files (a book file per input, small page folders)
# under the temporary folder; in memory that runs ten times as many inputs.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
failed=()
summary=()
for name in "${harnesses[@]}"; do
  mkdir -p "$build/corpus/$name" "$build/findings/$name" "$build/logs"
  log="$build/logs/$name.log"
  echo "fuzz: $name for ${seconds}s"
  status=0
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -max_len="$max_len" \
    -print_final_stats=1 -artifact_prefix="$build/findings/$name/" \
    "$build/corpus/$name" "$root/fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  summary+=("$(printf '%-16s %12s executions  exit %s' "$name" "${runs:-?}" "$status")")
  if ((status != 0)); then
    failed+=("$name")
    tail -n 40 "$log"
  fi
done

printf '%s\n' "${summary[@]}"
if ((${#failed[@]})); then
  echo "fuzz: findings in ${failed[*]}; see $build/findings/ and $build/logs/" >&2
  exit 1
fi
