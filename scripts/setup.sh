#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and only those
# that are missing. Run as root on a fresh Debian 12 machine (sudo is used
# when it is there and we are not root).
set -euo pipefail
# shellcheck source=install_missing.sh
source "$(dirname "$0")/install_missing.sh"

packages=(
  g++ cmake ninja-build pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev
  # tavrine --preview writes its pictures as PNG
  libpng-dev
  # coordinate systems: read from the files' records, and the points reprojected
  libproj-dev proj-data
  qt6-base-dev libqt6svg6
  clang libclang-rt-14-dev
  # the package's dependency lookup, the man page check, the completion test
  dpkg-dev man-db groff-base bash-completion
  # the package's check by Debian's own rules, of its desktop entry and its file types
  lintian desktop-file-utils shared-mime-info
  # the Python module, built for Debian's /usr/bin/python3, and its tests
  pybind11-dev python3-dev python3-numpy python3-pytest python3-matplotlib
  # tavrine.dask and its tests on a real cluster (optional for the module)
  python3-dask python3-distributed python3-pandas
  # header.crs as the coordinate library's Python object, and the tests' reference answers
  python3-pyproj
)

install_missing "${packages[@]}"
