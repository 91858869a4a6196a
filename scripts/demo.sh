#!/usr/bin/env bash
# Installs what is missing, builds, converts the bundled sample and shows the result.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh release
echo "(the command-line converter is not built yet)"
