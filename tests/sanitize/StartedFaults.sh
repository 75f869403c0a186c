#!/usr/bin/env bash
# A report of a program that a test starts fails the test: the runner runs a program that starts
# the planted program with one fault at a time and itself ends with 0; the runner's status must
# fail with the report shown, and the run without a fault must pass.
# usage: StartedFaults.sh address|thread <RunTest.sh> <folder of the test programs> <folder of the programs>
set -uo pipefail
mode=$1 runner=$2 testbin=$3 bin=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/env.sh"
qm_sanitizer_env "$mode" || exit 2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
out=$(mktemp) || exit 1
trap 'rm -f "$out"' EXIT

# run <fault> <report text, "" for none>
run() {
  local fault=$1 report=$2 status
  "$runner" --display --beside "$bin" "$testbin/sanitizer_starter" "$fault" >"$out" 2>&1
  status=$?
  grep -q "sanitizer_planted $fault ended" "$out" || fail "$fault: the planted program was not started: $(cat "$out")"
  if [ -z "$report" ]; then
    [ "$status" -eq 0 ] || fail "$fault: the run without a fault ended with $status: $(cat "$out")"
    ! grep -q 'sanitizer report of process' "$out" || fail "$fault: a report without a fault: $(cat "$out")"
    return
  fi
  [ "$status" -ne 0 ] || fail "$fault: the test passed with the started program's report unseen: $(cat "$out")"
  grep -q 'RunTest.sh: sanitizer report of process' "$out" || fail "$fault: the runner named no report: $(cat "$out")"
  grep -q "$report" "$out" || fail "$fault: no '$report' shown: $(cat "$out")"
}

run none ""
case "$mode" in
  address)
    run use-after-free 'AddressSanitizer: heap-use-after-free'
    run bad-downcast 'runtime error: downcast of address'
    run signed-overflow 'runtime error: signed integer overflow'
    run leak 'LeakSanitizer: detected memory leaks'
    ;;
  thread)
    run race 'ThreadSanitizer: data race'
    ;;
esac
if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "every report of a started program failed its run under $mode"
