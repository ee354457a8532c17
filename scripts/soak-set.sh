#!/usr/bin/env bash
# Soak of `qrt812 set` against qrt812-sim on a lossy line: many runs, each writing a few
# random slots, and a count of the runs that failed although the amplifier holds every
# value they wrote (false failures). Not part of the test suite: it runs for a long time.
#
# Usage: scripts/soak-set.sh [--tcp] [RUNS] [SLOTS_PER_RUN] [DROP] [SEED] [BUILD_DIR]
#   defaults: 100 runs of 20 slots (2000 writes) on a pseudo-terminal, 3 % of the
#   amplifier's answers lost, seed 1, build/
set -uo pipefail
cd "$(dirname "$0")/.."
transport=pty
if [[ "${1:-}" == "--tcp" ]]; then
  transport=tcp
  shift
fi
runs="${1:-100}"
per_run="${2:-20}"
drop="${3:-0.03}"
seed="${4:-1}"
build="${5:-build}"
qrt812="$build/src/qrt812"
sim="$build/src/sim/qrt812-sim"
work="$(mktemp -d)"
trap 'kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; rm -rf "$work"' EXIT

if [[ "$transport" == tcp ]]; then
  port=$((20000 + RANDOM % 20000))
  "$sim" --tcp "$port" --drop "$drop" --seed "$seed" 2>"$work/sim.err" &
  sim_pid=$!
  target=(--tcp "127.0.0.1:$port")
  sleep 0.5
else
  "$sim" --pty --drop "$drop" --seed "$seed" >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid=$!
  for _ in $(seq 50); do
    [[ -s "$work/sim.out" ]] && break
    sleep 0.1
  done
  target=(--serial "$(head -n1 "$work/sim.out")")
fi

# Slots a write can change and nothing else does: not the identity, the active mode, the
# mode and action registers, nor controller presence (the link writes it itself).
random_slot() {
  local s
  while :; do
    s=$((1 + RANDOM % 1933))
    case "$s" in 1562 | 1563 | 1564 | 1566) ;; *) echo "$s"; return ;; esac
  done
}

RANDOM="$seed"
ok=0 failed=0 false_failures=0 writes=0
start=$SECONDS
for run in $(seq "$runs"); do
  declare -A values=()
  while ((${#values[@]} < per_run)); do
    values[$(random_slot)]=$((RANDOM * 2 % 65536))
  done
  args=()
  for s in "${!values[@]}"; do args+=("$s=${values[$s]}"); done
  writes=$((writes + ${#args[@]}))
  if "$qrt812" "${target[@]}" --lang en set "${args[@]}" >/dev/null 2>"$work/run.err"; then
    ok=$((ok + 1))
  else
    failed=$((failed + 1))
    echo "run $run failed: $(tail -n1 "$work/run.err")"
    # Did the amplifier store them all the same?
    if got="$("$qrt812" "${target[@]}" get "${!values[@]}" 2>/dev/null)"; then
      stored=1
      while IFS='=' read -r s v; do
        [[ "${values[$s]}" == "$v" ]] || stored=0
      done <<<"$got"
      if ((stored)); then
        false_failures=$((false_failures + 1))
        echo "  ... yet every value is stored: a false failure"
      fi
    fi
  fi
  unset values
  ((run % 10 == 0)) && echo "after $run runs: $ok ok, $failed failed, $false_failures false failures ($((SECONDS - start)) s)"
done
echo "soak ($transport, drop $drop, seed $seed): $runs runs, $writes writes, $ok ok, $failed failed," \
     "$false_failures false failures, $((SECONDS - start)) s"
((false_failures == 0))
