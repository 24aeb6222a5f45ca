#!/usr/bin/env bash
# Faults for the local cluster of cluster.sh (A, B are n1, n2 or n3):
#   partition A B        drop all traffic between A and B, both ways
#   isolate A [--clients]  cut A from both other nodes; --clients also from
#                        the root namespace, where the tills run
#   heal                 remove every cut, wait until the running nodes are Synced
#   delay A MS[+JITTER]  delay both directions of A's link (vde hub + wirefilter)
#   undelay A            give A its plain link back
#   kill A | kill-all    SIGKILL of A's server, of every server within a second
#   restart A|all        start a killed node again; it rejoins by IST or SST.
#                        With no node up it first bootstraps the most advanced one
#   pause A | resume A   SIGSTOP / SIGCONT of A's server
#   wait                 wait until the running nodes are Synced with each other
# Every verb returns when done, or fails within VELMORA_CLUSTER_WAIT seconds
# (60 by default) saying what it saw.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$ROOT/scripts/cluster_lib.sh"
[[ -f "$CLUSTER_DIR/index" ]] || die "no cluster in $CLUSTER_DIR (bash scripts/cluster.sh start)"
load_index

# Cuts live in each node's namespace, in a table of their own, so heal drops
# them all at once and nothing outside the namespaces changes.
cut_off() {
  local node="$1" peer_ip="$2"
  in_ns "$node" nft -f - <<NFT
table inet velmora {
  chain input { type filter hook input priority 0; policy accept; ip saddr $peer_ip drop; }
  chain output { type filter hook output priority 0; policy accept; ip daddr $peer_ip drop; }
}
NFT
}

others() {
  local n
  for n in "${NODES[@]}"; do [[ "$n" == "$1" ]] || echo "$n"; done
}

# Waits until NODE has left the primary component (or has stopped).
wait_non_primary() {
  local node="$1" limit=$((SECONDS + WAIT_SECONDS)) state=""
  while ((SECONDS < limit)); do
    node_pid "$node" >/dev/null || return 0
    state="$(node_wsrep "$node" || true)"
    [[ -n "$state" && "$state" != *" Primary" ]] && return 0
    sleep 0.2
  done
  die "$node still in the primary component after ${WAIT_SECONDS}s (last seen: ${state:-no answer})"
}

wait_gone() {
  local node="$1" limit=$((SECONDS + WAIT_SECONDS))
  while node_pid "$node" >/dev/null; do
    ((SECONDS < limit)) || die "$node still running ${WAIT_SECONDS}s after SIGKILL"
    sleep 0.1
  done
}

# Waits until NODE is Synced in a primary component, whatever its size.
wait_joined() {
  local node="$1" limit=$((SECONDS + WAIT_SECONDS)) state=""
  while ((SECONDS < limit)); do
    node_pid "$node" >/dev/null || node_failed "$node" "$node stopped while rejoining"
    state="$(node_wsrep "$node" || true)"
    [[ "$state" == Synced*Primary ]] && return 0
    sleep 0.2
  done
  node_failed "$node" "$node not Synced in a primary component within ${WAIT_SECONDS}s (last seen: ${state:-no answer})"
}

isolate() {
  local node="$1" clients="${2:-}" n up=0
  [[ -z "$clients" || "$clients" == --clients ]] || die "usage: isolate A [--clients]"
  for n in $(others "$node"); do
    cut_off "$node" "$(node_ip "$n")"
    node_pid "$n" >/dev/null && up=1
  done
  [[ -n "$clients" ]] && cut_off "$node" "$ROOT_IP"
  # Alone it stays what it was; with others up it must lose its quorum.
  ((up == 0)) || wait_non_primary "$node"
}

heal() {
  local n
  for n in "${NODES[@]}"; do in_ns "$n" nft delete table inet velmora 2>/dev/null || true; done
  wait_all_synced
}

# The round trip from the root namespace to NODE's client port, in ms: the
# time of a TCP connect.
round_trip() {
  local ip start end
  ip="$(node_ip "$1")"
  start="$(date +%s%N)"
  timeout 10 bash -c "exec 3<>/dev/tcp/$ip/3306" 2>/dev/null || die "$1 unreachable on $ip:3306"
  end="$(date +%s%N)"
  echo $(((end - start) / 1000000))
}

delay() {
  local node="$1" shape="$2"
  [[ "$shape" =~ ^[0-9]+(\+[0-9]+)?$ ]] || die "usage: delay A MS[+JITTER]"
  delay_off "$node"
  delay_on "$node" "$shape"
  report_round_trip "$node"
}

undelay() {
  delay_off "$1"
  report_round_trip "$1"
}

# A node that is down has no port to time; its link is changed all the same.
report_round_trip() {
  if node_pid "$1" >/dev/null && ! node_paused "$1"; then
    echo "$1: round trip $(round_trip "$1") ms"
  else
    echo "$1: link changed (the server is not running)"
  fi
}

kill_nodes() {
  local n pid
  for n in "$@"; do
    if pid="$(node_pid "$n")"; then kill -9 "$pid"; fi
  done
  for n in "$@"; do wait_gone "$n"; done
}

# With no running node in a primary component a joiner has nothing to join:
# the most advanced running node declares itself primary, or with none
# running, the most advanced stopped one bootstraps a new cluster.
ensure_primary() {
  local n best="" best_seqno=-2 seqno running
  running="$(running_nodes)"
  for n in $running; do
    [[ "$(node_wsrep "$n" || true)" == *" Primary" ]] && return 0
  done
  if [[ -z "$running" ]]; then
    echo "cluster_net: no node up; bootstrapping from $(bootstrap_most_advanced)"
    return 0
  fi
  for n in $running; do
    seqno="$(node_sql "$n" "SHOW GLOBAL STATUS LIKE 'wsrep_last_committed'" | awk '{print $2}')"
    if ((${seqno:--1} > best_seqno)); then best="$n" best_seqno="${seqno:--1}"; fi
  done
  node_sql "$best" "SET GLOBAL wsrep_provider_options='pc.bootstrap=YES'" || die "$best refused to bootstrap"
  wait_joined "$best"
  echo "cluster_net: $best made primary again"
}

restart() {
  local targets=() n started=$SECONDS
  if [[ "$1" == all ]]; then targets=("${NODES[@]}"); else targets=("$1"); fi
  ensure_primary
  for n in "${targets[@]}"; do
    if node_pid "$n" >/dev/null; then continue; fi
    { wc -l <"$(node_dir "$n")/error.log" 2>/dev/null || echo 0; } >"$(node_dir "$n")/error.log.mark"
    start_node "$n"
  done
  for n in "${targets[@]}"; do
    node_paused "$n" && die "$n is paused (resume it)"
    wait_joined "$n"
    [[ -f "$(node_dir "$n")/error.log.mark" ]] || continue
    echo "$n: Synced after $((SECONDS - started)) s by $(transfer_kind "$n")"
    rm -f "$(node_dir "$n")/error.log.mark"
  done
}

# How the node got its state on its last start, from its log since then.
transfer_kind() {
  local dir from
  dir="$(node_dir "$1")"
  from="$(($(cat "$dir/error.log.mark") + 1))"
  if tail -n "+$from" "$dir/error.log" | grep -q "IST completed on joiner"; then
    echo IST
  elif tail -n "+$from" "$dir/error.log" | grep -q "SST completed on joiner"; then
    echo SST
  else
    echo "its own state"
  fi
}

signal_node() {
  local node="$1" signal="$2" want="$3" pid limit=$((SECONDS + WAIT_SECONDS))
  pid="$(node_pid "$node")" || die "$node is not running"
  kill "-$signal" "$pid"
  until [[ "$(awk '{print $3}' "/proc/$pid/stat")" =~ $want ]]; do
    ((SECONDS < limit)) || die "$node did not take SIG$signal within ${WAIT_SECONDS}s"
    sleep 0.05
  done
}

verb="${1:-}"
shift || true
case "$verb" in
isolate | delay | undelay | kill | pause | resume) node_number "${1:-}" >/dev/null ;;
restart) [[ "${1:-}" == all ]] || node_number "${1:-}" >/dev/null ;;
esac
case "$verb" in
partition)
  (($# == 2)) && [[ "$1" != "$2" ]] || die "usage: partition A B"
  node_number "$1" >/dev/null
  node_number "$2" >/dev/null
  cut_off "$1" "$(node_ip "$2")"
  cut_off "$2" "$(node_ip "$1")"
  ;;
isolate) isolate "${1:?usage: isolate A [--clients]}" "${2:-}" ;;
heal) heal ;;
delay) delay "${1:?usage: delay A MS}" "${2:?usage: delay A MS}" ;;
undelay) undelay "${1:?usage: undelay A}" ;;
kill) kill_nodes "${1:?usage: kill A}" ;;
kill-all) kill_nodes "${NODES[@]}" ;;
restart) restart "${1:?usage: restart A|all}" ;;
pause) signal_node "${1:?usage: pause A}" STOP '^[Tt]$' ;;
resume) signal_node "${1:?usage: resume A}" CONT '^[^Tt]$' ;;
wait) wait_all_synced ;;
*) die "usage: cluster_net.sh partition A B | isolate A [--clients] | heal | delay A MS | undelay A | kill A | kill-all | restart A|all | pause A | resume A | wait" ;;
esac
