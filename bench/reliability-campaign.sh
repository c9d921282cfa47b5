#!/usr/bin/env bash
# Long run of the reliability tests: ROUNDS (default 10) rounds of tst_killedruns with KILLS
# (default 10) random SIGKILLs per kind of run (import, analysis, demo, restore) and the two- and
# three-importer runs, on SQLite and, when MARCORA_TEST_PGHOST names a server, on PostgreSQL.
# Prints how many kills were survived and how many concurrent runs ended complete.
#   bench/reliability-campaign.sh [ROUNDS] [KILLS]
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS="${1:-10}"
KILLS="${2:-10}"
BIN=build/tests/tst_killedruns
[ -x "$BIN" ] || { echo "Compile primero (scripts/build.sh)." >&2; exit 1; }
engines=1
[ -n "${MARCORA_TEST_PGHOST:-}" ] && engines=2
for r in $(seq 1 "$ROUNDS"); do
  MARCORA_KILLS="$KILLS" MARCORA_SEED="$r" QT_QPA_PLATFORM=offscreen "$BIN" -silent >/dev/null ||
    { echo "Ronda $r falló (MARCORA_SEED=$r MARCORA_KILLS=$KILLS $BIN)" >&2; exit 1; }
  echo "Ronda $r de $ROUNDS: correcta"
done
echo "Interrupciones superadas: $((ROUNDS * KILLS * 4 * engines)) (importación, análisis, demo y restauración)"
echo "Importaciones simultáneas completas: $((ROUNDS * 5 * engines)) corridas (2 y 3 a la vez)"
