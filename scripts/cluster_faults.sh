#!/usr/bin/env bash
# The fault harness on a fresh three-node cluster per run: starts it
# (scripts/cluster.sh), runs six tills with faults injected for the run's
# length, heals, checks the shop's invariants on every node, stops it.
#   scripts/cluster_faults.sh [--runs N] [--minutes M | --seconds S]
#                             [--plant unsafe-flush|read-then-write] [--seed N] [--bin PATH]
# --plant unsafe-flush starts the cluster with --unsafe-flush and kills every
# node at once, again and again; --plant read-then-write has two nodes take
# writes and a till that writes back the stock it read. Each must report a
# violation. Exits non-zero when any run reported one.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VELMORA_BUILD_DIR:-$ROOT/build}"
RUNS=1
SECONDS_PER_RUN=180
PLANT=""
SEED="${VELMORA_FAULT_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}"
BIN=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) RUNS="$2"; shift 2 ;;
    --minutes) SECONDS_PER_RUN=$(( $2 * 60 )); shift 2 ;;
    --seconds) SECONDS_PER_RUN="$2"; shift 2 ;;
    --plant) PLANT="$2"; shift 2 ;;
    --seed) SEED="$2"; shift 2 ;;
    --bin) BIN="$2"; shift 2 ;;
    *) echo "cluster_faults: unknown option $1" >&2; exit 2 ;;
  esac
done
case "$PLANT" in ""|unsafe-flush|read-then-write) ;; *) echo "cluster_faults: unknown plant $PLANT" >&2; exit 2 ;; esac
if [ -z "$BIN" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
  cmake --build "$BUILD" -j"${VELMORA_BUILD_JOBS:-$(nproc)}" --target cluster_faults >/dev/null
  BIN="$BUILD/bin/cluster_faults"
fi

LOGS="$(mktemp -d "${TMPDIR:-/tmp}/velmora-faults.XXXXXX")"
# The servers' account passes through to the cluster folder inside.
chmod 711 "$LOGS"
# A cluster instance of its own (the first free one), beside any other run's.
export VELMORA_CLUSTER_DIR="${VELMORA_CLUSTER_DIR:-$LOGS/cluster}"
export VELMORA_CLUSTER_INDEX="${VELMORA_CLUSTER_INDEX:-auto}"
trap 'bash "$ROOT/scripts/cluster.sh" stop >/dev/null 2>&1 || true' EXIT

start_args=()
[ "$PLANT" = unsafe-flush ] && start_args+=(--unsafe-flush)
plant_args=()
[ -n "$PLANT" ] && plant_args+=(--plant "$PLANT")

failed=0
for run in $(seq 1 "$RUNS"); do
  seed=$(( SEED + run - 1 ))
  echo "== run $run of $RUNS (seed $seed, ${SECONDS_PER_RUN}s${PLANT:+, plant $PLANT})"
  bash "$ROOT/scripts/cluster.sh" stop >/dev/null 2>&1 || true
  bash "$ROOT/scripts/cluster.sh" start "${start_args[@]}" >"$LOGS/start-$run.log" 2>&1 || {
    echo "cluster_faults: the cluster did not start (see $LOGS/start-$run.log)" >&2
    cat "$LOGS/start-$run.log" >&2
    exit 2
  }
  set -a
  . "$VELMORA_CLUSTER_DIR/env"
  set +a
  rc=0
  "$BIN" --cluster --seconds "$SECONDS_PER_RUN" --seed "$seed" "${plant_args[@]}" \
    --scripts "$ROOT/scripts" --log "$LOGS/tills-$run.log" || rc=$?
  [ "$rc" -ne 0 ] && failed=$(( failed + 1 ))
  bash "$ROOT/scripts/cluster.sh" stop >/dev/null 2>&1 || true
done
echo "cluster_faults: $RUNS run(s), $failed with violations (till logs in $LOGS)"
[ "$failed" -eq 0 ]
