#!/usr/bin/env bash
# Long fuzzing campaign: builds the parsers and their fuzz targets with clang, libFuzzer coverage
# and AddressSanitizer + UndefinedBehaviorSanitizer into build-fuzz/, then runs each target for
# SECONDS (default 600) over a working copy of the kept corpus. New interesting inputs stay in
# build-fuzz/fuzz/<target>; crashes are written there as crash-* files.
#   bench/fuzz-campaign.sh [SECONDS] [TARGET...]
#   targets: clock employeeline bitmap settings paradox cardtemplate backup
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-600}"
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=(clock employeeline bitmap settings paradox cardtemplate backup)
command -v clang++ >/dev/null || { echo "Se requiere clang++ (paquetes clang y libclang-rt-14-dev)." >&2; exit 1; }
FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_C_FLAGS="$FLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DMARCORA_LIBFUZZER=ON -DMARCORA_WERROR=OFF >/dev/null
for t in "${TARGETS[@]}"; do
  cmake --build build-fuzz --target "fuzz_$t" >/dev/null
done
total=0
for t in "${TARGETS[@]}"; do
  mkdir -p "build-fuzz/fuzz/$t"
  log="build-fuzz/fuzz/$t.log"
  (cd "build-fuzz/fuzz/$t" && "../../tests/fuzz_$t" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
     . "../../../tests/data/fuzz/$t") >"$log" 2>&1 || { echo "fuzz_$t: falla, vea $log" >&2; exit 1; }
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  total=$((total + runs))
  echo "fuzz_$t: $runs ejecuciones en ${SECONDS_EACH}s, sin fallas"
done
echo "Total: $total ejecuciones"
