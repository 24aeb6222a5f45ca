#!/usr/bin/env bash
# A private MariaDB server on a loopback port, for the tests and the run command.
#   db_server.sh start DIR [PORT]   initialise DIR when new, start, wait; prints the port
#   db_server.sh stop DIR
#   db_server.sh status DIR         exit 0 when the server of DIR answers
#   db_server.sh join DIR PID       notes that the till of process PID uses it
#   db_server.sh leave DIR PID      PID is done; the last till out stops the server
# Only the owner of DIR can reach the unix socket inside it; through it the
# owner administers the server (unix_socket authentication, no password).
set -euo pipefail

cmd="${1:?usage: db_server.sh start|stop|status|join|leave DIR [PORT|PID]}"
DIR="$(mkdir -p "${2:?missing DIR}" && cd "$2" && pwd)"
SOCK="$DIR/mysqld.sock"
PIDFILE="$DIR/mysqld.pid"

free_port() {
  python3 - <<'PY' 2>/dev/null || echo $((20000 + RANDOM % 20000))
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()
PY
}

alive() { mariadb-admin --no-defaults --socket="$SOCK" -u"$(id -un)" --connect-timeout=2 ping >/dev/null 2>&1 || \
          mariadb-admin --no-defaults --socket="$SOCK" -uroot --connect-timeout=2 ping >/dev/null 2>&1; }

stop_server() {
  if [[ -f "$PIDFILE" ]]; then
    pid="$(cat "$PIDFILE")"
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
}

# The tills using the server, one file per process; a till that ended
# without leaving (a crash, a power cut) no longer counts.
TILLS="$DIR/tills"
other_till_alive() {
  local f
  for f in "$TILLS"/*; do
    [[ -e "$f" ]] || continue
    if kill -0 "${f##*/}" 2>/dev/null; then return 0; fi
    rm -f "$f"
  done
  return 1
}

case "$cmd" in
start)
  if alive; then cat "$DIR/port"; exit 0; fi
  chmod 700 "$DIR"
  # Its own folder for temporary tables: whatever sweeps /tmp cannot pull
  # them from under a running query.
  mkdir -p "$DIR/tmp"
  if [[ ! -d "$DIR/data/mysql" ]]; then
    mariadb-install-db --no-defaults --datadir="$DIR/data" --user="$(id -un)" \
      --auth-root-authentication-method=socket --skip-test-db >"$DIR/install.log" 2>&1 \
      || { cat "$DIR/install.log" >&2; exit 1; }
  fi
  PORT="${3:-}"
  [[ -z "$PORT" && -f "$DIR/port" ]] && PORT="$(cat "$DIR/port")"
  [[ -z "$PORT" ]] && PORT="$(free_port)"
  echo "$PORT" >"$DIR/port"
  setsid mariadbd --no-defaults --datadir="$DIR/data" --user="$(id -un)" --socket="$SOCK" \
    --port="$PORT" --bind-address=127.0.0.1 --skip-name-resolve --pid-file="$PIDFILE" \
    --tmpdir="$DIR/tmp" --log-error="$DIR/error.log" --character-set-server=utf8mb4 \
    --collation-server=utf8mb4_unicode_ci --max-connections=500 --innodb-buffer-pool-size=128M \
    --innodb-flush-log-at-trx-commit=2 </dev/null >/dev/null 2>&1 &
  for _ in $(seq 1 150); do
    if alive; then echo "$PORT"; exit 0; fi
    sleep 0.1
  done
  echo "db_server: the server did not answer; see $DIR/error.log" >&2
  tail -20 "$DIR/error.log" >&2 || true
  exit 1
  ;;
stop)
  stop_server
  ;;
status)
  alive
  ;;
join)
  mkdir -p "$TILLS"
  : >"$TILLS/${3:?missing PID}"
  ;;
leave)
  rm -f "$TILLS/${3:?missing PID}"
  if other_till_alive; then
    echo "El servidor privado sigue en marcha: otra caja lo está usando."
  else
    stop_server
    echo "Servidor privado detenido."
  fi
  ;;
*)
  echo "usage: db_server.sh start|stop|status|join|leave DIR [PORT|PID]" >&2; exit 2 ;;
esac
