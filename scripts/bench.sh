#!/usr/bin/env bash
# The benchmark command: builds pos_bench, starts a private MariaDB server on
# a free loopback port (as the test command does), runs the benchmark
# offscreen and stops the server. Prints one figure per line.
#   scripts/bench.sh
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VELMORA_BUILD_DIR:-$ROOT/build}"

. "$ROOT/scripts/test_server.sh"
build_with_test_server bench pos_bench
QT_QPA_PLATFORM=offscreen "$BUILD/bin/pos_bench"
