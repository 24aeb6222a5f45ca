#!/usr/bin/env bash
# The test command: installs what is missing, builds, starts a private MariaDB
# server on a free loopback port, runs every test inside a D-Bus session with
# an unlocked Secret Service, stops the server. Non-zero when anything failed
# or when no test ran.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VELMORA_BUILD_DIR:-$ROOT/build}"

bash "$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$BUILD" -j"$(nproc)"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-test.XXXXXX")"
cleanup() {
  bash "$ROOT/scripts/db_server.sh" stop "$WORK/db" || true
  rm -rf "$WORK"
}
trap cleanup EXIT

PORT="$(bash "$ROOT/scripts/db_server.sh" start "$WORK/db")"
TEST_PASSWORD="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
mariadb --no-defaults --socket="$WORK/db/mysqld.sock" -u"$(id -un)" <<SQL
CREATE USER 'velmora_test'@'127.0.0.1' IDENTIFIED BY '$TEST_PASSWORD';
GRANT ALL PRIVILEGES ON *.* TO 'velmora_test'@'127.0.0.1' WITH GRANT OPTION;
SQL

export VELMORA_TEST_DB_HOST=127.0.0.1
export VELMORA_TEST_DB_PORT="$PORT"
export VELMORA_TEST_DB_USER=velmora_test
export VELMORA_TEST_DB_PASSWORD="$TEST_PASSWORD"
export VELMORA_TEST_DB_SOCKET="$WORK/db/mysqld.sock"
export QT_QPA_PLATFORM=offscreen
export HOME_FOR_TESTS="$WORK/home"
mkdir -p "$WORK/home"

KEYRING_PW="$(head -c 12 /dev/urandom | base64 | tr -d '/+=')"
set +e
dbus-run-session -- bash -c '
  export XDG_DATA_HOME="'"$WORK"'/home/.local/share" XDG_RUNTIME_DIR="'"$WORK"'/run"
  mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
  echo -n "'"$KEYRING_PW"'" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  ctest --test-dir "'"$BUILD"'" --output-on-failure -j"$(nproc)" '"${CTEST_ARGS:-}"'
' 2>&1 | tee "$WORK/ctest.log"
rc=${PIPESTATUS[0]}
set -e
if grep -q "No tests were found" "$WORK/ctest.log"; then
  echo "test: no test ran" >&2
  exit 1
fi
exit "$rc"
