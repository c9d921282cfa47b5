#!/usr/bin/env bash
# Installs the Debian packages Marcora needs to build, run and test, when any is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql qt6-svg-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
  libsqlite3-dev libpq-dev libsodium-dev libzint-dev pxlib-dev libxlsxwriter-dev zlib1g-dev
  fonts-dejavu-core sqlite3 ccache qt6-translations-l10n
)
if [ "${1:-}" = "--test" ]; then
  # qpdf: the structure check of the PDFs the reports write; dpkg-dev, file, desktop-file-utils
  # and bash-completion: the package test (cpack, its dependency scan, the desktop entry check
  # and the completion script); zbar-tools: reading printed barcodes back in the card tests;
  # clang-format-14: the layout check of every source.
  PACKAGES+=(postgresql postgresql-client xvfb xauth poppler-utils qpdf dpkg-dev file desktop-file-utils bash-completion zbar-tools
    clang libclang-rt-14-dev clang-format-14)
fi
if [ "${1:-}" = "--docs" ]; then
  # graphviz: the dependency picture of docs/ARQUITECTURA.md (scripts/depgraph.sh).
  PACKAGES+=(graphviz)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Instalando paquetes: ${missing[*]}" >&2
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
