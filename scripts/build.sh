#!/usr/bin/env bash
# Configures and builds. Usage: scripts/build.sh [release|sanitize] 
# The release build goes to build/, the sanitizer build to build-sanitize/.
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-release}
case "$kind" in
  release)  dir=build;          flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  # -O1 without debug info keeps the instrumented build quick; the dialog is
  # covered by the release run.
  sanitize) dir=build-sanitize; flags=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DTAVRINE_SANITIZE=ON -DTAVRINE_BUILD_BENCH=OFF -DTAVRINE_BUILD_GUI=OFF) ;;
  *) echo "usage: $0 [release|sanitize]" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
