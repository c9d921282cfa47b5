#!/usr/bin/env bash
# Configures and builds into build/ (binaries in build/bin). BUILD_TYPE, WERROR and TESTS may be set.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_TYPE="${BUILD_TYPE:-Release}"
WERROR="${WERROR:-OFF}"
TESTS="${TESTS:-ON}"
LAUNCHER=()
# ccache, when installed, makes rebuilds in other checkouts of the tree nearly free.
if command -v ccache >/dev/null 2>&1; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "${BUILD_DIR:-build}" -G Ninja "${LAUNCHER[@]}" -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DMARCORA_WERROR="$WERROR" -DBUILD_TESTING="$TESTS" >/dev/null
cmake --build "${BUILD_DIR:-build}" -j"$(nproc)"
