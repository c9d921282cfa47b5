#!/usr/bin/env bash
# Builds the Debian package marcora_<versión>-<revisión>_<arq>.deb: a Release build without tests
# into build-paquete/ (or BUILD_DIR), compiled with Debian's hardening flags (dpkg-buildflags:
# fortify, stack protector, PIE, relro and bindnow), installed under /usr, packed by cpack, which
# strips the binaries. Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build-paquete}"
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
for tool in cpack dpkg-shlibdeps dpkg-deb dpkg-buildflags; do
  command -v "$tool" >/dev/null 2>&1 || { echo "Falta $tool (paquetes cmake y dpkg-dev)." >&2; exit 1; }
done
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
# CMake reads no CPPFLAGS: the preprocessor's flags (_FORTIFY_SOURCE) go with the compiler's.
CPPFLAGS="$(dpkg-buildflags --get CPPFLAGS)"
CFLAGS="$(dpkg-buildflags --get CFLAGS) $CPPFLAGS"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake -S . -B "$BUILD_DIR" -G Ninja "${LAUNCHER[@]}" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_C_FLAGS="$CFLAGS" -DCMAKE_CXX_FLAGS="$CXXFLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS" \
  -DCMAKE_POSITION_INDEPENDENT_CODE=ON >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
(cd "$BUILD_DIR" && cpack -G DEB >&2)
ls -1 "$BUILD_DIR"/marcora_*.deb | tail -n 1
