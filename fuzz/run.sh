#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 60),
# two at a time, from the seed corpora, the reference fixtures and the saved
# regressions. Exits non-zero when any target reports a crash, a hang, a leak
# or memory beyond the limit; the reproducing inputs are left in
# build-fuzz/findings/<target>/.
# Usage: fuzz/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=${TAVRINE_FUZZ_BUILD:-build-fuzz}
fixtures=${TAVRINE_FIXTURES:-../shared/fixtures/reference}
targets=(read_points write_text item_decoder chunk_table parallel_conversion)

CC=clang-14 CXX=clang++-14 cmake -S fuzz -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j2 >/dev/null

# Seeds are generated afresh; the fixtures are copied, never committed.
rm -rf "$build/seeds"
"$build/make_seeds" "$build/seeds"
if [ -d "$fixtures" ]; then
  for target in read_points write_text parallel_conversion; do
    mkdir -p "$build/seeds/$target"
    find "$fixtures" -type f \( -name 'in*.las' -o -name 'in*.kvr' \) -size -64k | while read -r f; do
      name=$(echo "${f#"$fixtures"/}" | tr '/' '_')
      if [ "$target" != write_text ]; then
        cp "$f" "$build/seeds/$target/fixture_$name"
      else
        { printf '\000\000'; cat "$f"; } >"$build/seeds/$target/fixture_$name"
      fi
    done
  done
fi

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_target() {
  local target=$1
  local corpus="$build/corpus/$target" findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  local inputs=("$corpus" "$build/seeds/$target")
  [ -d "fuzz/regressions/$target" ] && inputs+=("fuzz/regressions/$target")
  "$build/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
    -malloc_limit_mb=512 -max_len=262144 -close_fd_mask=3 -print_final_stats=1 \
    -dict=fuzz/tavrine.dict -artifact_prefix="$findings/" "${inputs[@]}" \
    >"$build/findings/$target.log" 2>&1
}

status=0
pids=()
names=()
for target in "${targets[@]}"; do
  run_target "$target" &
  pids+=($!)
  names+=("$target")
  if [ ${#pids[@]} -eq 2 ]; then
    for i in 0 1; do
      if ! wait "${pids[$i]}"; then echo "finding in ${names[$i]}: see $build/findings/${names[$i]}.log"; status=1; fi
    done
    pids=()
    names=()
  fi
done
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then echo "finding in ${names[$i]}: see $build/findings/${names[$i]}.log"; status=1; fi
done
for target in "${targets[@]}"; do
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)|cov: ' \
    "$build/findings/$target.log" | tail -4 | sed "s/^/$target: /"
done
exit $status
