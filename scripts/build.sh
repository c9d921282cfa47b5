#!/usr/bin/env bash
# Configures and builds into build/ (binaries in build/bin). BUILD_TYPE, WERROR and TESTS may be set.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_TYPE="${BUILD_TYPE:-Release}"
WERROR="${WERROR:-OFF}"
TESTS="${TESTS:-ON}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DMARCORA_WERROR="$WERROR" -DBUILD_TESTING="$TESTS" >/dev/null
cmake --build build -j"$(nproc)"
