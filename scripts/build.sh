#!/usr/bin/env bash
# Configures and builds. Usage: scripts/build.sh [release|sanitize|thread]
# The release build goes to build/, the sanitizer builds to build-sanitize/
# and build-tsan/. TAVRINE_WERROR=1 in the environment turns warnings into errors.
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-release}
targets=()
case "$kind" in
  release)  dir=build;          flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  # -O1 without debug info keeps the instrumented build quick; the dialog is
  # covered by the release run.
  sanitize) dir=build-sanitize; flags=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DTAVRINE_SANITIZE=ON -DTAVRINE_BUILD_BENCH=OFF -DTAVRINE_BUILD_GUI=OFF) ;;
  # ThreadSanitizer, built with clang so that CI also sees clang's warnings.
  thread)   dir=build-tsan;     flags=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DTAVRINE_TSAN=ON -DTAVRINE_BUILD_BENCH=OFF -DTAVRINE_BUILD_GUI=ON -DCMAKE_CXX_COMPILER=clang++-14) ;;
  *) echo "usage: $0 [release|sanitize|thread]" >&2; exit 2 ;;
esac

[ "${TAVRINE_WERROR:-0}" = 1 ] && flags+=(-DTAVRINE_WERROR=ON)
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
