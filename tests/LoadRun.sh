#!/usr/bin/env bash
# LoadRun.sh [-n RUNS] [-j AT_ONCE] [-c CPUS] [-b BUSY] [-o LOGS] BUILD_DIR TEST...
# Runs the chosen road tests RUNS times each (default 20), AT_ONCE at a time (default 4), on the
# processors CPUS (default 0,1) beside BUSY busy loops (default 8) pinned to the same processors:
# a loaded machine, where a program gets its turn late. A TEST is a regular expression of ctest's
# test names (ctest -N lists them), e.g. 'EntryPanesRoad.TheVolumePopupTakesDigitsAndEscape$'.
# Each run's output goes to LOGS/<test>.<run>.log (default: a new folder under /tmp).
# Prints per test how many runs passed, failed on a wait (the harness printed its wait-ran-out
# mark, or ctest's time limit ended the test) and failed on a wrong result; then, for each failed
# run, its log, its first failure, whether the terminal ended on a signal, whether a wait that ran
# out came without the stacks of the terminal, and the orders the front took.
set -uo pipefail

runs=20 at_once=4 cpus=0,1 busy=8 logs=
while getopts "n:j:c:b:o:" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    j) at_once=$OPTARG ;;
    c) cpus=$OPTARG ;;
    b) busy=$OPTARG ;;
    o) logs=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 2 ] || { echo "usage: $0 [-n RUNS] [-j AT_ONCE] [-c CPUS] [-b BUSY] [-o LOGS] BUILD_DIR TEST..." >&2; exit 2; }
build=$(cd "$1" && pwd) || exit 2
shift
[ -n "$logs" ] || logs=$(mktemp -d /tmp/qm_load_XXXXXX)
mkdir -p "$logs" || exit 2

# The mark tests/app/ProgramRun.h prints before the stacks of a wait that ran out.
wait_mark='[ WAIT RAN OUT ]'

tests=()
for pattern in "$@"; do
  found=$(ctest --test-dir "$build" -N -R "$pattern" | sed -n 's/^ *Test *#[0-9]*: //p')
  [ -n "$found" ] || { echo "LoadRun.sh: no test matches $pattern" >&2; exit 2; }
  while read -r name; do tests+=("$name"); done <<<"$found"
done

loops=()
stop() {
  local pid
  for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in $(jobs -p); do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
}
trap stop EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
for ((i = 0; i < busy; ++i)); do
  taskset -c "$cpus" bash -c 'while :; do :; done' &
  loops+=($!)
done

escape() { sed 's/[][\.*^$+?(){}|\\]/\\&/g' <<<"$1"; }
# The log's name: a parameterized test's name holds slashes and ends with its parameter
# ("  # GetParam() = ...").
logname() { sed 's/  # GetParam() = .*$//; s|/|_|g' <<<"$1"; }
run_one() {
  local name=$1 run=$2 log
  log=$logs/$(logname "$name")
  taskset -c "$cpus" ctest --test-dir "$build" -R "^$(escape "$name")\$" --output-on-failure \
    >"$log.$run.log" 2>&1
  echo $? >"$log.$run.rc"
}

echo "LoadRun.sh: ${#tests[@]} tests x $runs runs, $at_once at once, on processors $cpus beside $busy busy loops; logs in $logs"
# Round by round, so that each test meets the others. The runs are counted by their own process
# ids: the job table that a command substitution sees is not the script's own.
running=()
reap() {
  local pid still=()
  for pid in "${running[@]}"; do
    if kill -0 "$pid" 2>/dev/null; then still+=("$pid"); else wait "$pid" 2>/dev/null; fi
  done
  running=("${still[@]}")
}
for ((run = 1; run <= runs; ++run)); do
  for name in "${tests[@]}"; do
    reap
    while [ "${#running[@]}" -ge "$at_once" ]; do sleep 0.5; reap; done
    run_one "$name" "$run" &
    running+=($!)
  done
done
for pid in "${running[@]}"; do wait "$pid" 2>/dev/null; done

printf '\n%-90s %6s %6s %6s\n' "test" "passed" "wait" "wrong"
failures=()
for name in "${tests[@]}"; do
  passed=0 waited=0 wrong=0
  for ((run = 1; run <= runs; ++run)); do
    log=$logs/$(logname "$name").$run.log
    if [ "$(cat "$logs/$(logname "$name").$run.rc" 2>/dev/null)" = 0 ]; then
      ((++passed))
      continue
    fi
    if grep -qF "$wait_mark" "$log" || grep -q '\*\*\*Timeout' "$log"; then ((++waited)); else ((++wrong)); fi
    failures+=("$log")
  done
  printf '%-90s %6d %6d %6d\n' "$name" "$passed" "$waited" "$wrong"
done

for log in "${failures[@]}"; do
  echo
  echo "== $log"
  grep -m1 -A4 'Failure$' "$log" | cut -c1-300
  grep -q '\*\*\*Timeout' "$log" && echo "-- ended by ctest's time limit"
  grep -m1 'the terminal ended on signal' "$log"
  grep -m1 "the terminal's folder is kept" "$log"
  if grep -qF "$wait_mark" "$log" && ! grep -q '^Thread [0-9]' "$log"; then echo "-- a wait ran out without stacks"; fi
  grep -o 'order *[0-9]* of [^ ]* entered: [^(]*' "$log" | sort -u | sed 's/^/-- front: /'
done
exit 0
