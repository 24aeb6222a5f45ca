# Sourced by cluster.sh and cluster_net.sh: the names, addresses and node
# steps of the local three-node Galera cluster.
#
# Every node lives in a network namespace of its own on a bridge this script
# makes; nothing routes out of it (no default route inside, no NAT, no
# forwarding). The root namespace has an address on the bridge so tills run
# there. Instance k (VELMORA_CLUSTER_INDEX, 0 by default, "auto" for the
# first free one) uses 10.77.k.0/24, so two runs on one machine never share
# a namespace, a bridge or an address.
#   velmora-n1..n3 (velmoraK-n1.. for k > 0)   the nodes' namespaces
#   velmora-br (velmoraK-br)                   the bridge
#   vmK-nN                                     the node's link on the bridge
#   vmK-nNd, vmK-nNa, vmK-nNb                  a delayed link's bridge and taps
# The state of a run lives in $VELMORA_CLUSTER_DIR (default /tmp/velmora-cluster).

CLUSTER_DIR="${VELMORA_CLUSTER_DIR:-/tmp/velmora-cluster}"
NODES=(n1 n2 n3)
# The instances claimed on this machine: one folder each, naming its run's folder.
CLAIMS=/run/velmora-cluster
GALERA=/usr/lib/galera/libgalera_smm.so
WAIT_SECONDS="${VELMORA_CLUSTER_WAIT:-60}"
# The servers run as the packaged server's account: the state transfer's
# rsync daemon, started by root, would write as nobody.
SERVER_USER=mysql

die() {
  echo "${0##*/}: $*" >&2
  exit 1
}

# The instance of this run: the one recorded at start, else the asked one.
load_index() {
  if [[ -f "$CLUSTER_DIR/index" ]]; then
    INDEX="$(cat "$CLUSTER_DIR/index")"
  else
    INDEX="${VELMORA_CLUSTER_INDEX:-0}"
  fi
  [[ "$INDEX" =~ ^[0-9]+$ && "$INDEX" -le 250 ]] || die "VELMORA_CLUSTER_INDEX must be auto or 0..250"
  if ((INDEX == 0)); then PREFIX=velmora; else PREFIX="velmora$INDEX"; fi
  BRIDGE="$PREFIX-br"
  SUBNET="10.77.$INDEX"
  ROOT_IP="$SUBNET.1"
}

node_number() {
  [[ "$1" =~ ^n[1-3]$ ]] || die "unknown node '$1' (n1, n2 or n3)"
  echo "${1#n}"
}
node_ns() { echo "$PREFIX-$1"; }
node_ip() { echo "$SUBNET.$((10 + $(node_number "$1")))"; }
node_link() { echo "vm$INDEX-$1"; }
node_dir() { echo "$CLUSTER_DIR/$1"; }
node_sock() { echo "$CLUSTER_DIR/$1/mysqld.sock"; }
in_ns() {
  local ns
  ns="$(node_ns "$1")"
  shift
  ip netns exec "$ns" "$@"
}

# The node's server process, when one is alive (a zombie is not).
node_pid() {
  local pidfile pid
  pidfile="$(node_dir "$1")/server.pid"
  [[ -f "$pidfile" ]] || return 1
  pid="$(cat "$pidfile" 2>/dev/null)"
  [[ -n "$pid" && -r "/proc/$pid/stat" ]] || return 1
  [[ "$(awk '{print $3}' "/proc/$pid/stat")" != Z ]] || return 1
  echo "$pid"
}
node_paused() {
  local pid
  pid="$(node_pid "$1")" || return 1
  [[ "$(awk '{print $3}' "/proc/$pid/stat")" == T ]]
}

# Administration goes through the node's unix socket, which no partition cuts;
# a paused or stalled node answers nothing within the bound.
node_sql() {
  timeout 5 mariadb --no-defaults --socket="$(node_sock "$1")" -uroot --connect-timeout=2 \
    -N -B -e "$2" 2>/dev/null
}

# "STATE SIZE CLUSTER_STATUS" of a node (e.g. "Synced 3 Primary"), nothing when it does not answer.
node_wsrep() {
  local out
  out="$(node_sql "$1" "SHOW GLOBAL STATUS WHERE Variable_name IN
    ('wsrep_local_state_comment','wsrep_cluster_size','wsrep_cluster_status')")" || return 1
  awk '{v[$1]=$2} END {if (length(v) == 3) print v["wsrep_local_state_comment"], v["wsrep_cluster_size"], v["wsrep_cluster_status"]}' <<<"$out"
}

running_nodes() {
  local n
  for n in "${NODES[@]}"; do
    node_pid "$n" >/dev/null && echo "$n"
  done
  return 0
}

# The node's settings, kept beside its data so a restart starts it the same way.
write_node_config() {
  local node="$1" flush="$2" dir addresses="" n
  dir="$(node_dir "$node")"
  for n in "${NODES[@]}"; do addresses+="${addresses:+,}$(node_ip "$n")"; done
  cat >"$dir/my.cnf" <<CNF
[mysqld]
user=$SERVER_USER
datadir=$dir/data
socket=$dir/mysqld.sock
pid-file=$dir/mysqld.pid
log-error=$dir/error.log
tmpdir=$dir/tmp
port=3306
bind-address=$(node_ip "$node")
skip-name-resolve
character-set-server=utf8mb4
collation-server=utf8mb4_unicode_ci
max-connections=500
innodb-buffer-pool-size=128M
innodb-log-file-size=48M
server-id=$(node_number "$node")
# Every commit on disk before it is acknowledged: a crash of every node at
# once must not take back a sale the till was told is registered.
innodb-flush-log-at-trx-commit=$flush
log-bin=$dir/data/binlog
sync-binlog=1
binlog-format=ROW
# The schema's triggers are created by the tills' account; with the binary
# log on that would otherwise take SUPER.
log-bin-trust-function-creators=1
innodb-autoinc-lock-mode=2
wsrep-on=ON
wsrep-provider=$GALERA
wsrep-cluster-name=velmora
wsrep-cluster-address=gcomm://$addresses
wsrep-node-name=$node
wsrep-node-address=$(node_ip "$node")
wsrep-sst-method=rsync
wsrep-provider-options=gcache.size=128M
CNF
}

# The end of the node's log goes with the failure: a failed start removes the folder.
node_failed() {
  grep -E "ERROR|WSREP.*(fail|error)" "$(node_dir "$1")/error.log" | tail -n 8 >&2 || true
  tail -n 12 "$(node_dir "$1")/error.log" >&2 || true
  die "$2"
}

# Waits until NODE is Synced in a primary component of SIZE nodes.
wait_synced() {
  local node="$1" size="$2" limit=$((SECONDS + WAIT_SECONDS)) state=""
  while ((SECONDS < limit)); do
    node_pid "$node" >/dev/null || node_failed "$node" "$node stopped while joining"
    state="$(node_wsrep "$node" || true)"
    [[ "$state" == "Synced $size Primary" ]] && return 0
    sleep 0.2
  done
  node_failed "$node" "$node not Synced in a cluster of $size within ${WAIT_SECONDS}s (last seen: ${state:-no answer})"
}

# Waits until every running node that is not paused is Synced with all the others.
wait_all_synced() {
  local nodes=() n
  for n in $(running_nodes); do node_paused "$n" || nodes+=("$n"); done
  for n in "${nodes[@]}"; do wait_synced "$n" "${#nodes[@]}"; done
}

# The last committed position (uuid:seqno) of a stopped node into its folder's
# "position": grastate.dat after a clean stop, the storage engine's own record
# (--wsrep-recover) after a crash, which leaves seqno -1 there.
recover_position() {
  local node="$1" dir uuid seqno
  dir="$(node_dir "$node")"
  uuid="$(sed -n 's/^uuid: *//p' "$dir/data/grastate.dat" 2>/dev/null)"
  seqno="$(sed -n 's/^seqno: *//p' "$dir/data/grastate.dat" 2>/dev/null)"
  if [[ -z "$seqno" || "$seqno" == -1 ]]; then
    in_ns "$node" timeout "$WAIT_SECONDS" mariadbd --defaults-file="$dir/my.cnf" --wsrep-recover \
      --log-error="$dir/recover.log" --pid-file="$dir/recover.pid" >/dev/null 2>&1 || true
    read -r uuid seqno < <(sed -n 's/.*WSREP: Recovered position: \([^:]*\):\(-\?[0-9]*\).*/\1 \2/p' \
      "$dir/recover.log" | tail -n 1) || true
  fi
  echo "${uuid:-00000000-0000-0000-0000-000000000000}:${seqno:--1}" >"$dir/position"
}

# Starts the node's server inside its namespace; EXTRA is --wsrep-new-cluster
# for the node that forms the cluster. A crashed node starts from the position
# its storage recovers, as the packaged service does, so that it can catch up
# by IST instead of copying everything.
start_node() {
  local node="$1" dir
  shift
  dir="$(node_dir "$node")"
  mkdir -p "$dir/data" "$dir/tmp"
  if grep -q '^seqno: *-1' "$dir/data/grastate.dat" 2>/dev/null; then
    [[ -f "$dir/position" ]] || recover_position "$node"
    set -- "$@" --wsrep-start-position="$(cat "$dir/position")"
    rm -f "$dir/position"
  fi
  chown -R "$SERVER_USER:" "$dir"
  # Started in the background the shell's child leads no process group, so
  # setsid makes it a session of its own without a fork: $! is the server.
  ip netns exec "$(node_ns "$node")" setsid mariadbd --defaults-file="$dir/my.cnf" "$@" \
    </dev/null >>"$dir/stdout.log" 2>&1 &
  echo $! >"$dir/server.pid"
}

# Forms a new primary component from the most advanced of the stopped nodes
# (every node down: a coordinated crash or a power cut); prints its name.
bootstrap_most_advanced() {
  local best="" best_seqno=-2 n seqno pids=()
  for n in "${NODES[@]}"; do
    recover_position "$n" &
    pids+=($!)
  done
  wait "${pids[@]}"
  for n in "${NODES[@]}"; do
    seqno="$(cut -d: -f2 "$(node_dir "$n")/position")"
    if ((seqno > best_seqno)); then best="$n" best_seqno="$seqno"; fi
  done
  sed -i 's/^safe_to_bootstrap: *0/safe_to_bootstrap: 1/' "$(node_dir "$best")/data/grastate.dat"
  start_node "$best" --wsrep-new-cluster >&2
  wait_synced "$best" 1 >&2
  echo "$best"
}

# --- the network -----------------------------------------------------------

net_up() {
  local n ns link
  # IPv4 only, so that the cuts, which name IPv4 addresses, cut everything.
  ip link add "$BRIDGE" type bridge
  sysctl -q -w "net.ipv6.conf.$BRIDGE.disable_ipv6=1"
  ip addr add "$ROOT_IP/24" dev "$BRIDGE"
  ip link set "$BRIDGE" up
  for n in "${NODES[@]}"; do
    ns="$(node_ns "$n")" link="$(node_link "$n")"
    ip netns add "$ns"
    ip netns exec "$ns" sysctl -q -w net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1
    ip link add "$link" type veth peer name eth0 netns "$ns"
    ip link set "$link" master "$BRIDGE" up
    ip -n "$ns" link set lo up
    ip -n "$ns" addr add "$(node_ip "$n")/24" dev eth0
    ip -n "$ns" link set eth0 up
  done
}

# Removes whatever a run left of its network, also half made; every process
# still inside a node's namespace is one a run started there.
net_down() {
  local n ns pid
  for n in "${NODES[@]}"; do
    delay_off "$n"
    ns="$(node_ns "$n")"
    if ip netns list | grep -q "^$ns\( \|$\)"; then
      for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -9 "$pid" 2>/dev/null || true; done
      ip netns delete "$ns"
    fi
    ip link delete "$(node_link "$n")" 2>/dev/null || true
  done
  ip link delete "$BRIDGE" 2>/dev/null || true
}

delay_dir() { echo "$CLUSTER_DIR/delay-$1"; }

# The node's link through a vde hub and wirefilter, which delay both ways:
# node - vmK-nN - bridge vmK-nNd - tap a - vde_switch - wirefilter - tap b - cluster bridge.
delay_on() {
  local node="$1" shape="$2" link dir
  link="$(node_link "$node")" dir="$(delay_dir "$node")"
  mkdir -p "$dir"
  ip link add "${link}d" type bridge
  ip tuntap add "${link}a" mode tap
  ip tuntap add "${link}b" mode tap
  ip link set "$link" master "${link}d"
  ip link set "${link}a" master "${link}d"
  ip link set "${link}b" master "$BRIDGE"
  ip link set "${link}d" up
  ip link set "${link}a" up
  ip link set "${link}b" up
  vde_switch --daemon --hub --tap "${link}a" --sock "$dir/switch" --pidfile "$dir/switch.pid" \
    </dev/null >"$dir/switch.log" 2>&1
  # wirefilter wants a standard input that stays open; the shell heads its
  # own process group so one signal ends the pair.
  DELAY_PIDFILE="$dir/wirefilter.pid" setsid -f sh -c \
    'echo $$ >"$DELAY_PIDFILE"; sleep infinity | wirefilter -v "$0:tap://$1" -d "$2"' \
    "$dir/switch" "${link}b" "$shape" </dev/null >"$dir/wirefilter.log" 2>&1
}

delay_off() {
  local node="$1" link dir pid
  link="$(node_link "$node")" dir="$(delay_dir "$node")"
  if [[ -f "$dir/wirefilter.pid" ]]; then
    pid="$(cat "$dir/wirefilter.pid")"
    [[ -n "$pid" ]] && kill -- "-$pid" 2>/dev/null || true
  fi
  if [[ -f "$dir/switch.pid" ]]; then
    pid="$(cat "$dir/switch.pid")"
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  fi
  if ip link show "$link" >/dev/null 2>&1; then ip link set "$link" master "$BRIDGE" 2>/dev/null || true; fi
  ip link delete "${link}a" 2>/dev/null || true
  ip link delete "${link}b" 2>/dev/null || true
  ip link delete "${link}d" 2>/dev/null || true
  rm -rf "$dir"
}
