#!/usr/bin/env bash
# Runs a command with the project's Wine prefix made and its server started
# once, before any Windows program, and stopped after the command.
# Usage: session.sh COMMAND [ARGUMENTS...]
#
# Under an X session (DISPLAY set, as xvfb-run sets it) a server that is
# already running is restarted here: a server started without a display
# cannot give its programs windows. So a test of the dialog runs as
#   xvfb-run -a scripts/wine/session.sh ctest --test-dir build-windows ...
# Two sessions on one prefix at once would stop each other's server: give
# each its own TAVRINE_WINEPREFIX.
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/env.sh"
tavrine_wine_prefix
if [ -n "${DISPLAY:-}" ]; then
  tavrine_wine_server_stop
fi
tavrine_wine_server
trap tavrine_wine_server_stop EXIT
status=0
"$@" || status=$?
exit "$status"
