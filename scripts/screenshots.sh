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

bash "$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target shell_tests

WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-shots.XXXXXX")"
cleanup() {
  bash "$ROOT/scripts/db_server.sh" stop "$WORK/db" || true
  rm -rf "$WORK"
}
trap cleanup EXIT

PORT="$(bash "$ROOT/scripts/db_server.sh" start "$WORK/db")"
PW="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
mariadb --no-defaults --socket="$WORK/db/mysqld.sock" -u"$(id -un)" <<SQL
CREATE USER 'velmora_test'@'127.0.0.1' IDENTIFIED BY '$PW';
GRANT ALL PRIVILEGES ON *.* TO 'velmora_test'@'127.0.0.1' WITH GRANT OPTION;
SQL

VELMORA_TEST_DB_HOST=127.0.0.1 VELMORA_TEST_DB_PORT="$PORT" VELMORA_TEST_DB_USER=velmora_test \
VELMORA_TEST_DB_PASSWORD="$PW" VELMORA_TEST_DB_SOCKET="$WORK/db/mysqld.sock" \
QT_QPA_PLATFORM=offscreen VELMORA_SCREENSHOT_DIR="$OUT" \
  "$BUILD/bin/shell_tests" --gtest_filter='Screenshots.*' --gtest_color=no
echo "screenshots: $OUT"
ls -1 "$OUT"/*.png
