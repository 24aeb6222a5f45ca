# Sourced by the test, screenshot and bench commands: a private MariaDB
# server in WORK/db with a test account of a random password, named to the
# tests through the VELMORA_TEST_DB_* variables; stopped and removed on exit.
#   . scripts/test_server.sh; start_test_server WORK
#   . scripts/test_server.sh; build_with_test_server NAME TARGET...
start_test_server() {
  local work="$1"
  TEST_SERVER_WORK="$work"
  trap 'bash "$ROOT/scripts/db_server.sh" stop "$TEST_SERVER_WORK/db" || true; rm -rf "$TEST_SERVER_WORK"' EXIT
  local port password
  port="$(bash "$ROOT/scripts/db_server.sh" start "$work/db")"
  password="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
  mariadb --no-defaults --socket="$work/db/mysqld.sock" -u"$(id -un)" <<SQL
CREATE USER 'velmora_test'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'velmora_test'@'127.0.0.1' WITH GRANT OPTION;
SQL
  export VELMORA_TEST_DB_HOST=127.0.0.1
  export VELMORA_TEST_DB_PORT="$port"
  export VELMORA_TEST_DB_USER=velmora_test
  export VELMORA_TEST_DB_PASSWORD="$password"
  export VELMORA_TEST_DB_SOCKET="$work/db/mysqld.sock"
  # The widget tests' desktop-sized screen (as ctest gives them).
  export QT_QPA_PLATFORM="offscreen:configfile=$ROOT/tests/qt_support/screen_1920x1080.json"
}

# The set-up, a build of TARGETs in $BUILD, and a test server in a fresh
# temporary folder named after NAME (its path in TEST_SERVER_WORK).
build_with_test_server() {
  local name="$1"
  shift
  bash "$ROOT/scripts/setup.sh"
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
  cmake --build "$BUILD" -j"${VELMORA_BUILD_JOBS:-$(nproc)}" --target "$@"
  start_test_server "$(mktemp -d "${TMPDIR:-/tmp}/velmora-$name.XXXXXX")"
}
