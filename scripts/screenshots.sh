#!/usr/bin/env bash
# Pictures of the shell: builds the widget tests, starts a private MariaDB
# server, fills a test database with the demo shop and writes PNGs of the
# login screen, the main shell, the module-window headers, the rate dialog
# and the update prompt into OUT_DIR.
#   scripts/screenshots.sh OUT_DIR
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VELMORA_BUILD_DIR:-$ROOT/build}"
OUT="$(mkdir -p "${1:?usage: screenshots.sh OUT_DIR}" && cd "$1" && pwd)"

. "$ROOT/scripts/test_server.sh"
build_with_test_server shots shell_tests

# test_server.sh gives the desktop-sized screen: the default offscreen one
# (800 x 800) is smaller than the main window's minimum size.
VELMORA_SCREENSHOT_DIR="$OUT" \
  "$BUILD/bin/shell_tests" --gtest_filter='Screenshots.*' --gtest_color=no
echo "screenshots: $OUT"
ls -1 "$OUT"/*.png
