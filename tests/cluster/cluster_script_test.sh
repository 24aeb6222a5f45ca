#!/usr/bin/env bash
# The local cluster and its fault verbs, end to end: a private instance of
# scripts/cluster.sh on its own namespaces, faults through cluster_net.sh, and
# what the tills' account sees on every node; then nothing may be left over.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export VELMORA_CLUSTER_DIR
VELMORA_CLUSTER_DIR="$(mktemp -d "${TMPDIR:-/tmp}/velmora-cluster-test.XXXXXX")"
export VELMORA_CLUSTER_INDEX=auto
CLUSTER="$ROOT/scripts/cluster.sh"
NET="$ROOT/scripts/cluster_net.sh"
passed=0
failed=0
trap 'bash "$CLUSTER" stop >/dev/null 2>&1' EXIT

expect() {
  local what="$1" want="$2" got="$3"
  if [[ "$got" == "$want" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $what: wanted '$want', got '$got'" >&2
  fi
}

# A statement on node N (1..3) over TCP with the tills' account; "ERROR" when refused.
sql() {
  mariadb --no-defaults -h"${HOSTS[$1 - 1]%:*}" -P"${HOSTS[$1 - 1]#*:}" -u"$VELMORA_CLUSTER_USER" \
    -p"$VELMORA_CLUSTER_PASSWORD" --connect-timeout=5 -N -B -e "$2" "$VELMORA_CLUSTER_DB" 2>/dev/null || echo ERROR
}

status_var() { echo "(SELECT variable_value FROM information_schema.global_status WHERE variable_name = '$1')"; }
status_of() { bash "$CLUSTER" status | awk -v n="$1" '$1 == n {$1 = ""; $2 = ""; sub(/^ +/, ""); print}'; }

started=$SECONDS
out="$(bash "$CLUSTER" start 2>&1)" || {
  echo "$out" >&2
  echo "FAIL: the cluster did not start"
  exit 1
}
echo "start: $((SECONDS - started)) s"
. "$VELMORA_CLUSTER_DIR/env"
IFS=, read -r -a HOSTS <<<"$VELMORA_CLUSTER_HOSTS"
expect "env file mode" 600 "$(stat -c %a "$VELMORA_CLUSTER_DIR/env")"
expect "password kept out of the output" "" "$(grep -F "$VELMORA_CLUSTER_PASSWORD" <<<"$out")"
expect "three hosts" 3 "${#HOSTS[@]}"

# What each node runs with, read back from the node itself.
for n in 1 2 3; do
  expect "n$n settings" "1 1 1 ROW 2" "$(sql "$n" "SELECT @@innodb_flush_log_at_trx_commit, @@sync_binlog, @@log_bin,
    @@binlog_format, @@innodb_autoinc_lock_mode" | tr '\t' ' ')"
  expect "n$n state" "Synced 3 Primary" "$(sql "$n" "SELECT $(status_var wsrep_local_state_comment),
    $(status_var wsrep_cluster_size), $(status_var wsrep_cluster_status)" | tr '\t' ' ')"
  expect "n$n status line" "Synced size=3" "$(status_of "n$n")"
done

# The sessions below read with wsrep_sync_wait, as the tills do: what was
# committed anywhere before the read is seen.
READ="SET SESSION wsrep_sync_wait=1; SELECT GROUP_CONCAT(v ORDER BY v) FROM t"
sql 1 "CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, v INT NOT NULL); INSERT INTO t (v) VALUES (1)" >/dev/null
expect "written on n1, read on n3" 1 "$(sql 3 "$READ")"

# Cut from both others, n3 leaves the primary component and refuses writes;
# the two others go on.
bash "$NET" isolate n3
expect "isolated n3" "non-Primary" "$(status_of n3 | grep -o non-Primary)"
expect "isolated n3 refuses a write" ERROR "$(sql 3 "INSERT INTO t (v) VALUES (99)")"
expect "n1 writes without n3" "" "$(sql 1 "INSERT INTO t (v) VALUES (2)")"
expect "n2 sees it" "1,2" "$(sql 2 "$READ")"
bash "$NET" heal
expect "healed n3" "Synced size=3" "$(status_of n3)"
expect "healed n3 caught up" "1,2" "$(sql 3 "$READ")"

# A delayed link is slow both ways, and fast again after undelay.
rtt="$(bash "$NET" delay n1 50 | grep -o '[0-9]* ms' | cut -d' ' -f1)"
expect "n1 round trip with 50 ms each way at least 100 ms" yes "$( ((rtt >= 100)) && echo yes || echo "no ($rtt)")"
rtt="$(bash "$NET" undelay n1 | grep -o '[0-9]* ms' | cut -d' ' -f1)"
expect "n1 round trip undelayed under 50 ms" yes "$( ((rtt < 50)) && echo yes || echo "no ($rtt)")"

# A killed node misses a write and catches up when it comes back.
bash "$NET" kill n2
expect "killed n2" down "$(status_of n2)"
sql 1 "INSERT INTO t (v) VALUES (3)" >/dev/null
started=$SECONDS
echo "$(bash "$NET" restart n2)"
echo "rejoin: $((SECONDS - started)) s"
expect "restarted n2" "Synced size=3" "$(status_of n2)"
expect "restarted n2 caught up" "1,2,3" "$(sql 2 "$READ")"

# Every node killed at once: the cluster comes back from the most advanced
# one with every committed row.
bash "$NET" kill-all
expect "all down" "down down down" "$(for n in n1 n2 n3; do status_of "$n"; done | paste -sd' ')"
bash "$NET" restart all
for n in 1 2 3; do expect "n$n after the coordinated crash" "1,2,3" "$(sql "$n" "$READ")"; done

# A paused node is stopped, not gone; resumed, it is one of the three again.
bash "$NET" pause n3
expect "paused n3" paused "$(status_of n3)"
bash "$NET" resume n3
bash "$NET" wait
expect "resumed n3" "Synced size=3" "$(status_of n3)"

# Nothing of the run is left: processes, namespaces, links, claim, folder.
INDEX="$(cat "$VELMORA_CLUSTER_DIR/index")"
bash "$CLUSTER" stop
bash "$CLUSTER" stop
expect "stop twice" 0 "$?"
expect "namespaces left" "" "$(ip netns list | grep -E "^velmora$INDEX-n[1-3]( |$)")"
expect "links left" "" "$(ip -br link | grep -E "^(vm$INDEX-n[1-3]|velmora$INDEX-br)")"
expect "processes left" "" "$(pgrep -af -- "$VELMORA_CLUSTER_DIR")"
expect "folder left" no "$([[ -e "$VELMORA_CLUSTER_DIR" ]] && echo yes || echo no)"
expect "claim left" no "$([[ -e "/run/velmora-cluster/$INDEX" ]] && echo yes || echo no)"

echo "$passed passed, $failed failed"
((failed == 0))
