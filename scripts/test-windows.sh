#!/usr/bin/env bash
# The Windows stage: installs what is missing, cross-builds into
# build-windows/, and runs the Windows test suite under Wine, with the prefix
# made and its server started once for the whole run (scripts/wine/). The
# tests that need windows (label "display") run after it on a display of
# their own, and the packages are made and tried last.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-windows.sh
bash scripts/build-windows.sh
bash scripts/wine/session.sh \
  ctest --test-dir build-windows --output-on-failure --parallel "$(nproc)" -LE display
bash scripts/test-windows-dialog.sh
bash scripts/wine/session.sh bash scripts/test-windows-package.sh --no-build
