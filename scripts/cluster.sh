#!/usr/bin/env bash
# A local three-node MariaDB Galera cluster for the tills and the fault tests.
#   cluster.sh start [--unsafe-flush]   three nodes Synced, a database and a
#                                       till account; writes $VELMORA_CLUSTER_DIR/env
#   cluster.sh stop                     ends the nodes, removes namespaces, bridge
#                                       and data; also after a crashed run
#   cluster.sh status                   one line per node
# --unsafe-flush leaves commits in memory for up to a second
# (innodb_flush_log_at_trx_commit=0): only for proving that the fault tests see
# what that loses. The names and addresses are described in cluster_lib.sh.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$ROOT/scripts/cluster_lib.sh"

DATABASE=velmora_cluster
TILL_USER=velmora_till

# Takes instance INDEX for this run's folder; "auto" takes the first free one.
claim_index() {
  local k
  INDEX="${VELMORA_CLUSTER_INDEX:-0}"
  mkdir -p "$CLAIMS"
  if [[ "$INDEX" == auto ]]; then
    for k in $(seq 1 250); do
      if mkdir "$CLAIMS/$k" 2>/dev/null; then INDEX="$k" && break; fi
    done
    [[ "$INDEX" != auto ]] || die "no free cluster instance (see $CLAIMS)"
  elif ! mkdir "$CLAIMS/$INDEX" 2>/dev/null; then
    owns_index || die "cluster instance $INDEX belongs to the run in $(cat "$CLAIMS/$INDEX/dir");" \
      "stop that one or set VELMORA_CLUSTER_INDEX"
  fi
  echo "$CLUSTER_DIR" >"$CLAIMS/$INDEX/dir"
  echo "$INDEX" >"$CLUSTER_DIR/index"
}

# Another live run's instance is never torn down from here; a claim whose
# folder is gone is a crashed run's and may be.
owns_index() {
  local owner
  owner="$(cat "$CLAIMS/$INDEX/dir" 2>/dev/null || true)"
  [[ -z "$owner" || "$owner" == "$CLUSTER_DIR" || ! -d "$owner" ]]
}

stop_cluster() {
  [[ "${VELMORA_CLUSTER_INDEX:-0}" == auto && ! -f "$CLUSTER_DIR/index" ]] && return 0
  load_index
  local n pid
  if owns_index; then
    for n in "${NODES[@]}"; do
      if pid="$(node_pid "$n")"; then kill -9 "$pid" 2>/dev/null || true; fi
    done
    net_down
    rm -rf "${CLAIMS:?}/$INDEX"
  fi
  if [[ -f "$CLUSTER_DIR/index" ]]; then rm -rf "$CLUSTER_DIR"; fi
}

# The database and the tills' account (any host of the cluster's own subnet),
# with a new password each start.
create_till_account() {
  local password env hosts="" n
  password="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
  node_sql n1 "CREATE DATABASE $DATABASE CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
    CREATE USER '$TILL_USER'@'$SUBNET.%' IDENTIFIED BY '$password';
    GRANT ALL PRIVILEGES ON *.* TO '$TILL_USER'@'$SUBNET.%' WITH GRANT OPTION;" ||
    die "could not create the database and the till account on n1"
  for n in "${NODES[@]}"; do hosts+="${hosts:+,}$(node_ip "$n"):3306"; done
  env="$CLUSTER_DIR/env"
  (
    umask 077
    cat >"$env" <<ENV
VELMORA_CLUSTER_HOSTS=$hosts
VELMORA_CLUSTER_USER=$TILL_USER
VELMORA_CLUSTER_PASSWORD=$password
VELMORA_CLUSTER_DB=$DATABASE
ENV
  )
}

start_cluster() {
  local flush=1 n started=$SECONDS
  case "${1:-}" in
  "") ;;
  --unsafe-flush) flush=0 ;;
  *) die "usage: cluster.sh start [--unsafe-flush]" ;;
  esac
  [[ -e "$GALERA" ]] || die "$GALERA missing: install the set-up's packages (bash scripts/setup.sh)"
  if [[ -f "$CLUSTER_DIR/index" ]]; then
    load_index
    [[ -z "$(running_nodes)" ]] || die "a cluster is already running from $CLUSTER_DIR; stop it first"
  fi
  stop_cluster
  mkdir -p "$CLUSTER_DIR"
  # The servers' account passes through to its nodes' folders, sees nothing else.
  chmod 711 "$CLUSTER_DIR"
  claim_index
  load_index
  # Whatever a crashed run of this instance left goes before the new one.
  net_down
  trap 'echo "cluster: start failed; cleaning up" >&2; stop_cluster' EXIT
  net_up
  for n in "${NODES[@]}"; do
    mkdir -p "$(node_dir "$n")/data" "$(node_dir "$n")/tmp"
    chmod 700 "$(node_dir "$n")"
    write_node_config "$n" "$flush"
    chown -R "$SERVER_USER:" "$(node_dir "$n")"
  done
  # The first node gets a fresh data folder; the others receive its state
  # when they join.
  mariadb-install-db --no-defaults --datadir="$(node_dir n1)/data" --user="$SERVER_USER" \
    --auth-root-authentication-method=socket --skip-test-db >"$(node_dir n1)/install.log" 2>&1 ||
    {
      cat "$(node_dir n1)/install.log" >&2
      false
    }
  start_node n1 --wsrep-new-cluster
  wait_synced n1 1
  start_node n2
  start_node n3
  wait_synced n2 3
  wait_synced n3 3
  create_till_account
  trap - EXIT
  print_status
  echo "cluster: started in $((SECONDS - started)) s; connection in $CLUSTER_DIR/env"
}

print_status() {
  local n state size status line
  for n in "${NODES[@]}"; do
    line="$n $(node_ip "$n"):3306"
    if ! node_pid "$n" >/dev/null; then
      line+=" down"
    elif node_paused "$n"; then
      line+=" paused"
    elif read -r state size status < <(node_wsrep "$n") && [[ -n "${state:-}" ]]; then
      line+=" $state size=$size"
      [[ "$status" == Primary ]] || line+=" non-Primary"
    else
      line+=" not answering"
    fi
    echo "$line"
  done
}

case "${1:-}" in
start)
  shift
  start_cluster "$@"
  ;;
stop) stop_cluster ;;
status)
  [[ -f "$CLUSTER_DIR/index" ]] || die "no cluster in $CLUSTER_DIR"
  load_index
  print_status
  ;;
*) die "usage: cluster.sh start [--unsafe-flush] | stop | status" ;;
esac
