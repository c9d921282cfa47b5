#!/usr/bin/env bash
# Fails when a C++ file differs from .clang-format; `--fix` rewrites them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
# One version for everyone: another clang-format lays out the same file differently.
CLANG_FORMAT="${CLANG_FORMAT:-clang-format-14}"
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  "$CLANG_FORMAT" -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  "$CLANG_FORMAT" --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "Formato distinto de ."$CLANG_FORMAT" (scripts/check-format.sh --fix lo corrige):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
