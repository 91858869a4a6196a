#!/usr/bin/env bash
# Renders the Win32 dialog under Wine into docs/dialog-windows.png: three
# files listed on its command line and converted at once (--start), the one
# that is missing marked, the first (a survey tile) selected so that the
# information box shows its header and the strip beside it its top view.
# Run after build-windows.sh; needs Xvfb, xdotool, xwd and
# ImageMagick (apt-get install xvfb xdotool x11-apps imagemagick fonts-wine).
# Wine draws the window's frame itself in a desktop of its own, and the
# prefix is one of the picture's own, so that the test prefix keeps its
# settings.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
export TAVRINE_WINEPREFIX=$PWD/build-windows/screenshot-prefix
if [ -z "${TAVRINE_SCREENSHOT_SESSION:-}" ]; then
  TAVRINE_SCREENSHOT_SESSION=1 exec bash scripts/wine/session.sh bash "$0" "$@"
fi
source scripts/wine/env.sh
# Wine's own faces for the dialog font and the caption buttons' glyphs.
for face in tahoma.ttf tahomabd.ttf marlett.ttf; do
  [ -f "/usr/share/wine/fonts/$face" ] && cp -n "/usr/share/wine/fonts/$face" "$WINEPREFIX/drive_c/windows/Fonts/"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
scripts/wine/run.sh build-windows/tavrine_make_survey.exe "$(windows_path "$work/north_pier.kvr")" 300000 >/dev/null
cp samples/sample.kvr "$work/south_pier.kvr"

scripts/wine/run.sh explorer.exe /desktop=Tavrine,760x400 "$(windows_path "$PWD/build-windows/tavrine-gui.exe")" \
  --start "$(windows_path "$work/north_pier.kvr")" "$(windows_path "$work/quay_wall.las")" \
  "$(windows_path "$work/south_pier.kvr")" >/dev/null 2>&1 &
window=$(timeout 120 xdotool search --sync --name '^Tavrine$' | head -n 1)
timeout 120 bash -c 'until [ -e "$0" ]; do sleep 0.1; done' "$work/south_pier.pts"
sleep 1  # the closing line and the marks are painted
# The first line of the list, in window pixels at 96 dots per inch; its top
# view is drawn within a moment.
xdotool mousemove --window "$window" 40 72 click 1
# Off the window again, so that no tooltip covers the list.
xdotool mousemove 750 395
sleep 1
mkdir -p docs
xwd -silent -id "$window" | convert xwd:- docs/dialog-windows.png
xdotool key --window "$window" Escape
echo "wrote docs/dialog-windows.png"
