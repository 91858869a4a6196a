#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and only those
# that are missing. Run as root on a fresh Debian 12 machine (sudo is used
# when it is there and we are not root).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev
  # tavrine --preview writes its pictures as PNG
  libpng-dev
  qt6-base-dev libqt6svg6
  clang libclang-rt-14-dev
  # the package's dependency lookup, the man page check, the completion test
  dpkg-dev man-db groff-base bash-completion
  # the package's check by Debian's own rules, of its desktop entry and its file types
  lintian desktop-file-utils shared-mime-info
  # the Python module, built for Debian's /usr/bin/python3, and its tests
  pybind11-dev python3-dev python3-numpy python3-pytest python3-matplotlib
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
