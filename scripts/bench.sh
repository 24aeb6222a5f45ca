#!/usr/bin/env bash
# The benchmark command: builds pos_bench, starts a private MariaDB server on
# a free loopback port (as the test command does), runs the benchmark
# offscreen and stops the server. Prints one figure per line.
#   scripts/bench.sh
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VELMORA_BUILD_DIR:-$ROOT/build}"

bash "$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$BUILD" -j"${VELMORA_BUILD_JOBS:-$(nproc)}" --target pos_bench

WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench.XXXXXX")"
. "$ROOT/scripts/test_server.sh"
start_test_server "$WORK"
QT_QPA_PLATFORM=offscreen "$BUILD/bin/pos_bench"
