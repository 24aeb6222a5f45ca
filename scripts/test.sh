#!/usr/bin/env bash
# The test command: installs what is missing, builds, starts a private MariaDB
# server on a free loopback port, runs every test inside a D-Bus session with
# an unlocked Secret Service, stops the server. Non-zero when anything failed
# or when no test ran.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VELMORA_BUILD_DIR:-$ROOT/build}"

bash "$ROOT/scripts/setup.sh"
# A package missing from the set-up list fails here, not on a new machine.
bash "$ROOT/scripts/check_packages.sh"
# A file clang-format would change fails the run (the formatter comes with the set-up).
bash "$ROOT/scripts/check_format.sh"
. "$ROOT/scripts/test_server.sh"
build_with_test_server test all
WORK="$TEST_SERVER_WORK"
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
