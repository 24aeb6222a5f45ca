#!/usr/bin/env bash
# The run command: installs and builds like the tests, makes sure a database
# is reachable (the server of settings.json, or a private server whose data
# lives in the user's data folder), creates the schema in an empty database
# and starts the program; a private server stops when the program ends,
# unless another till started by this command still uses it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VELMORA_BUILD_DIR:-$ROOT/build}"

# Passwords live in the desktop's credential store. Without a session bus
# (a bare console) run inside a private one with a keyring of its own; the
# private server's password is then issued afresh below.
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" && -z "${VELMORA_IN_PRIVATE_BUS:-}" ]]; then
  bash "$ROOT/scripts/setup.sh"
  export VELMORA_IN_PRIVATE_BUS=1
  KEYRING_DIR="$(mktemp -d "${TMPDIR:-/tmp}/velmora-keyring.XXXXXX")"
  set +e
  dbus-run-session -- bash -c '
    head -c 12 /dev/urandom | base64 | XDG_DATA_HOME="$1" gnome-keyring-daemon --unlock --components=secrets >/dev/null
    shift; exec bash "$0" "$@"' "${BASH_SOURCE[0]}" "$KEYRING_DIR" "$@"
  rc=$?
  rm -rf "$KEYRING_DIR"
  exit "$rc"
fi

[[ -n "${VELMORA_IN_PRIVATE_BUS:-}" ]] || bash "$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target velmora_pos
APP="$BUILD/bin/velmora_pos"

SERVER="$ROOT/scripts/db_server.sh"
SRV=""
if "$APP" uses-private-server; then SRV="$("$APP" data-dir)/mariadb"; fi

if [[ -n "$SRV" ]]; then
  # The private server not answering yet is the usual first start, not a
  # failure: say what happens instead of the connection error.
  if ! "$APP" check-db 2>/dev/null; then
    echo "Iniciando el servidor privado…"
    PORT="$(bash "$SERVER" start "$SRV")"
    echo "Servidor privado en 127.0.0.1:$PORT (datos en $SRV)"
    # A fresh password each time the stored one does not work; it goes
    # straight into the credential store, never into a file.
    PW="$(head -c 24 /dev/urandom | base64 | tr -d '/+=')"
    # Rights on the program's own database only (backquotes doubled inside).
    DB="$("$APP" database-name | sed 's/`/``/g')"
    mariadb --no-defaults --socket="$SRV/mysqld.sock" -u"$(id -un)" <<SQL
CREATE USER IF NOT EXISTS 'velmora'@'127.0.0.1' IDENTIFIED BY '$PW';
ALTER USER 'velmora'@'127.0.0.1' IDENTIFIED BY '$PW';
REVOKE ALL PRIVILEGES, GRANT OPTION FROM 'velmora'@'127.0.0.1';
GRANT ALL PRIVILEGES ON \`$DB\`.* TO 'velmora'@'127.0.0.1';
SQL
    printf '%s' "$PW" | "$APP" configure-local-server --host 127.0.0.1 --port "$PORT" --user velmora
    unset PW
  fi
  # When the program ends the server stops with it, unless another till
  # started here still uses it.
  bash "$SERVER" join "$SRV" "$$"
  trap 'bash "$SERVER" leave "$SRV" "$$"' EXIT
elif ! "$APP" check-db; then
  echo "run: el servidor de settings.json no responde; el programa se inicia igual" >&2
fi

"$APP" init-db || true
set +e
"$APP" "$@"
exit $?
