#!/usr/bin/env bash
# Fails when a C++ file of a layer or of tests/support is missing from its folder's CMakeLists.txt:
# the lists are written by hand, and a file left out may still link (a console command registers
# itself) while never being built.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=()
check() { # check FOLDER CMAKELISTS PREFIX
  local f rel
  while IFS= read -r f; do
    rel="${3}${f#"$1"/}"
    grep -qE "(^|[[:space:](])${rel//./\\.}([[:space:])]|$)" "$2" || missing+=("$f")
  done < <(git ls-files "$1/*.cpp" "$1/*.h")
}
for dir in src/*/; do
  dir="${dir%/}"
  [ -f "$dir/CMakeLists.txt" ] && check "$dir" "$dir/CMakeLists.txt" ""
done
check tests/support tests/CMakeLists.txt support/
if [ ${#missing[@]} -gt 0 ]; then
  echo "Archivos que no están en la lista de su CMakeLists.txt:" >&2
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
fi
