#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
# Usage: scripts/test.sh [release|sanitize|thread]
# `thread` runs only the tests of threaded code, under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-release}
bash scripts/setup.sh
bash scripts/build.sh "$kind"
dir=build
tests=()
case "$kind" in
  sanitize) dir=build-sanitize ;;
  thread)   dir=build-tsan; tests=(-R "OrderedPipeline|ParallelConversion|UnitReaderPool|ChunkLayouts|ReferenceGroup|DamagedGroup|HostileFiles|ReprojectionConversion|ConversionCancel|fuzz_replay_parallel_conversion|gui_tests|Ranges|DamagedKvr|DamagedFixtures|ReaderRead|ConvertStop|BackgroundConversion|TopViewWorker|EveryFormat|FixtureSets|FullValues|Selections|SelectionOutputs|SpatialIndexUse|ReaderSelection|ReaderWorld|SameBytesAsTheCommandLine") ;;
esac
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp"
ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" "${tests[@]}"
