#!/usr/bin/env bash
# The benchmark command: builds the benchmarks (bench/*.cpp, or only those
# named), starts a private MariaDB server on a free loopback port (as the
# test command does), runs each offscreen and stops the server. Each prints
# one figure per line with its goal.
#   scripts/bench.sh [NAME...]     e.g. scripts/bench.sh pos_bench
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VELMORA_BUILD_DIR:-$ROOT/build}"

BENCHES=("$@")
if ((${#BENCHES[@]} == 0)); then
  for f in "$ROOT"/bench/*.cpp; do BENCHES+=("$(basename "${f%.cpp}")"); done
fi
. "$ROOT/scripts/test_server.sh"
build_with_test_server bench "${BENCHES[@]}"
for bench in "${BENCHES[@]}"; do
  echo "== $bench"
  QT_QPA_PLATFORM=offscreen "$BUILD/bin/$bench"
done
