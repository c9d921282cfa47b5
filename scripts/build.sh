#!/usr/bin/env bash
# Configures and builds into build/ (binaries in build/bin). BUILD_TYPE and WERROR may be set.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_TYPE="${BUILD_TYPE:-Release}"
WERROR="${WERROR:-OFF}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DMARCORA_WERROR="$WERROR" >/dev/null
cmake --build build -j"$(nproc)"
