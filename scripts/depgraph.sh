#!/usr/bin/env bash
# Draws the libraries and programs of the build and what each links, from CMake's own graph, into
# docs/dependencias.dot and docs/dependencias.svg (the picture in docs/ARQUITECTURA.md). Run it after
# changing what a CMakeLists.txt links. Without Graphviz's dot (scripts/deps.sh --docs installs it)
# it writes only the .dot file and says so.
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d /tmp/marcora-depgraph.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Only the project's own libraries and programs (the outside ones are listed in ARQUITECTURA.md);
# tests and benchmarks are left out, they would hide the layers.
cat > "$work/CMakeGraphVizOptions.cmake" <<'OPTIONS'
set(GRAPHVIZ_GRAPH_NAME "Marcora")
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_INTERFACE_LIBS FALSE)
set(GRAPHVIZ_CUSTOM_TARGETS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "Qt6::moc" "Qt6::uic" "Qt6::rcc" "Qt6::.*Private" "Qt6::Platform" "OpenGL::.*"
    "Threads::Threads" "WrapAtomic::WrapAtomic" "WrapOpenGL::.*" "^-.*")
OPTIONS

cmake -S . -B "$work" -G Ninja -DBUILD_TESTING=OFF --graphviz="$work/dependencias.dot" >/dev/null
mkdir -p docs
# CMake writes node numbers in the order it meets targets; the file is kept as it comes, so a change
# in what links what shows up as a small diff.
# The legend of CMake's shapes is dropped, and outside libraries found by path are named after the
# library alone (libpq, not /usr/lib/x86_64-linux-gnu/libpq.so), so the file is the same on every machine.
sed -e '/^subgraph clusterLegend {/,/^}/d' \
    -e 's#label = "/[^"]*/\(lib[^"/]*\)\.so"#label = "\1"#' \
    "$work/dependencias.dot" > docs/dependencias.dot

if ! command -v dot >/dev/null 2>&1; then
  echo "Falta Graphviz (dot): se escribió docs/dependencias.dot sin el dibujo. Instálelo con scripts/deps.sh --docs." >&2
  exit 0
fi
dot -Tsvg -Grankdir=BT docs/dependencias.dot -o docs/dependencias.svg
echo "docs/dependencias.svg"
