#!/usr/bin/env bash
# Installs the Debian packages the Windows cross build and its tests under
# Wine need, and only those that are missing. Kept apart from setup.sh so that
# the Linux stages do not pay for Wine. Run as root on a fresh Debian 12
# machine (sudo is used when it is there and we are not root).
set -euo pipefail

packages=(
  cmake ninja-build
  # the POSIX-threads flavour: std::thread and std::jthread need winpthreads
  g++-mingw-w64-x86-64-posix
  # the sources of the test framework, built inside the cross build, and the
  # header-only libraries the command line uses
  libgtest-dev libgmock-dev libcli11-dev nlohmann-json3-dev
  # runs the tests; wine64 alone, the 32-bit loader is not needed
  wine wine64
  # the installer (wixl) and the portable archive
  wixl msitools zip
  # a display for the dialog's tests, and a way to drive its windows
  xvfb xauth xdotool
  # the fixture comparison of the Windows command line
  python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
