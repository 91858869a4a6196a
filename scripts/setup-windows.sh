#!/usr/bin/env bash
# Installs the Debian packages the Windows cross build and its tests under
# Wine need, and only those that are missing. Kept apart from setup.sh so that
# the Linux stages do not pay for Wine. Run as root on a fresh Debian 12
# machine (sudo is used when it is there and we are not root).
set -euo pipefail
# shellcheck source=install_missing.sh
source "$(dirname "$0")/install_missing.sh"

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
)

install_missing "${packages[@]}"
