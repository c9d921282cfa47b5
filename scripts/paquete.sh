#!/usr/bin/env bash
# Builds the Debian package marcora_<versión>_<arq>.deb: a Release build without tests into
# build-paquete/ (or BUILD_DIR), installed under /usr, packed by cpack. Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build-paquete}"
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
for tool in cpack dpkg-shlibdeps dpkg-deb; do
  command -v "$tool" >/dev/null 2>&1 || { echo "Falta $tool (paquetes cmake y dpkg-dev)." >&2; exit 1; }
done
cmake -S . -B "$BUILD_DIR" -G Ninja "${LAUNCHER[@]}" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
(cd "$BUILD_DIR" && cpack -G DEB >&2)
ls -1 "$BUILD_DIR"/marcora_*.deb | tail -n 1
