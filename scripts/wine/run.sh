#!/usr/bin/env bash
# Runs a Windows program under Wine: the emulator CMake and CTest put before
# every cross-built program (CMAKE_CROSSCOMPILING_EMULATOR).
# Usage: run.sh PROGRAM.exe [ARGUMENTS...]
#
# Its exit status, standard streams and working folder are the program's.
# It makes the prefix when there is none and starts a server when none runs,
# so a bare `ctest --test-dir build-windows` works; session.sh starts the
# server once for a whole stage, and inside an X session when windows are
# to be tested.
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/env.sh"
tavrine_wine_prefix
# A server this script starts goes a few minutes after the last program, so
# that a run without session.sh leaves nothing behind for long.
tavrine_wine_server 300
# Without address space randomisation: Wine's loader now and then fails to
# reserve the ranges it needs and ends at once with status 1, saying nothing
# (about one start in 1,600 here, none in 8,000 with setarch -R). Its
# programs, and the programs they start, inherit the setting.
if command -v setarch >/dev/null; then
  exec setarch -R "$WINELOADER" "$@"
fi
exec "$WINELOADER" "$@"
