#!/usr/bin/env bash
# The Win32 dialog on a display, under Wine: an X server (xvfb-run) and the
# Wine server started inside its session (scripts/wine/session.sh), then
#   1. the dialog's own suite on real windows (CTest label "display");
#   2. tavrine-gui.exe --version, printed to the caller's standard output;
#   3. tavrine-gui.exe started on a copy of samples/sample.kvr and driven as a
#      user drives it: once its window shows, Return; the output that appears
#      beside the copy must be, byte for byte, the Linux tavrine's output for
#      the sample; then Escape closes the window and the program ends with 0.
# Every wait is for a condition (a window, a file, the program's end); the
# bounds only keep a broken build from hanging the stage.
# Run after build-windows.sh; the Linux tavrine is build/tavrine, or is built
# alone into build-windows/linux-reference/ when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
if [ -z "${TAVRINE_DIALOG_SESSION:-}" ]; then
  TAVRINE_DIALOG_SESSION=1 exec bash scripts/wine/session.sh bash "$0" "$@"
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
windows_path() { printf 'Z:%s' "$(readlink -f "$1")" | tr / '\\'; }
run=scripts/wine/run.sh
gui=build-windows/tavrine-gui.exe

# 1. The suite on real windows.
ctest --test-dir build-windows --output-on-failure --no-tests=error -L display || fail "the dialog's suite"

# 2. A program of the window subsystem answers on the standard output it was given.
version=$("$run" "$gui" --version | tr -d '\r') || fail "tavrine-gui.exe --version ended with status $?"
[ "$version" = "tavrine-gui 1.0" ] || fail "tavrine-gui.exe --version said '$version'"

# 3. Return in the window converts the file on its command line.
linux_tavrine=build/tavrine
if [ ! -x "$linux_tavrine" ]; then
  cmake -S . -B build-windows/linux-reference -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRINE_BUILD_TESTS=OFF \
    -DTAVRINE_BUILD_GUI=OFF -DTAVRINE_BUILD_PYTHON=OFF -DTAVRINE_BUILD_BENCH=OFF -DTAVRINE_BUILD_FUZZ_REPLAY=OFF \
    >/dev/null
  cmake --build build-windows/linux-reference --target tavrine --parallel "$(nproc)" >/dev/null
  linux_tavrine=build-windows/linux-reference/tavrine
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/linux" "$work/windows"
cp samples/sample.kvr "$work/linux/"
cp samples/sample.kvr "$work/windows/"
"$linux_tavrine" --quiet "$work/linux/sample.kvr" 2>/dev/null
expected=$(cd "$work/linux" && ls | grep -v '^sample\.kvr$')

"$run" "$gui" "$(windows_path "$work/windows/sample.kvr")" >"$work/gui.log" 2>&1 &
gui_pid=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --name '^Tavrine$' | head -n 1) || true
if [ -z "$window" ]; then
  fail "no window named Tavrine appeared"
else
  xdotool key --window "$window" Return
  # The output takes its name only once it is whole.
  timeout 120 bash -c 'until [ -e "$0" ]; do sleep 0.1; done' "$work/windows/$expected" ||
    fail "no $expected appeared beside the input"
  xdotool key --window "$window" Escape
fi
if timeout 60 bash -c 'while kill -0 "$0" 2>/dev/null; do sleep 0.1; done' "$gui_pid"; then
  wait "$gui_pid" || fail "tavrine-gui.exe ended with status $?: $(cat "$work/gui.log")"
else
  kill "$gui_pid" 2>/dev/null || true
  fail "tavrine-gui.exe did not end after Escape"
fi
if [ -e "$work/windows/$expected" ]; then
  cmp "$work/linux/$expected" "$work/windows/$expected" || fail "$expected differs from the Linux tavrine's"
  leftovers=$(cd "$work/windows" && ls -A | grep -v "^sample\.kvr$\|^$expected$" || true)
  [ -z "$leftovers" ] || fail "left beside the input: $leftovers"
fi

if ((failures)); then
  echo "windows dialog: $failures failure(s)"
  exit 1
fi
echo "windows dialog: the suite on real windows, --version, and Return converting $expected as the Linux tavrine does pass"
