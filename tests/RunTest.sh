#!/usr/bin/env bash
# RunTest.sh [--display] [--beside DIR] PROGRAM [ARG...]
# Runs a test program from a private folder that holds what the build put beside it, so that
# whatever it writes beside itself or in its working folder goes away with the folder.
# Programs and libraries are hard links (no test writes them), data files are copies.
# --display: on a display of its own (a new Xvfb), so that the pointer and keyboard it drives
# through XTest are not shared with any other test running at the same time.
# --beside DIR: what DIR holds (the built programs and their data files) goes into the private
# folder too, before what the program's own folder holds.
set -uo pipefail

own_display=0
beside=
while [ $# -gt 0 ]; do
  case "$1" in
    --display) own_display=1; shift ;;
    --beside) beside=${2:-}; shift 2 || break ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { echo "usage: $0 [--display] [--beside DIR] PROGRAM [ARG...]" >&2; exit 2; }
program=$1
shift
bin=$(cd "$(dirname "$program")" && pwd)
if [ -n "$beside" ]; then
  beside=$(cd "$beside" && pwd) || exit 1
  [ "$beside" != "$bin" ] || beside=
fi

# Hard links need the folder on the program's file system: the temporary folder when it is
# there, else beside the build's program folder.
root=$(mktemp -d "${TMPDIR:-/tmp}/qm_test_XXXXXX") || exit 1
if ! ln "$bin/$(basename "$program")" "$root/probe" 2>/dev/null; then
  rm -rf "$root"
  root=$(mktemp -d "$bin/../qm_test_XXXXXX") || exit 1
fi
rm -f "$root/probe"

# A runner killed outright (SIGKILL) leaves its folder, and its hard links keep the programs of a
# build deleted since on disk. Each folder names its runner (process id and start time); a folder
# whose runner is gone is removed by the next runner. Folders that name no runner are left.
started() { local stat; read -r stat 2>/dev/null <"/proc/$1/stat" && stat=${stat##*) } &&
  set -- $stat && echo "${20}"; }
echo "$$ $(started $$)" >"$root/runner"
for other in "$(dirname "$root")"/qm_test_*; do
  [ "$other" != "$root" ] && [ -f "$other/runner" ] || continue
  read -r pid start 2>/dev/null <"$other/runner" || continue
  [ -n "$pid" ] && [ "$(started "$pid")" != "$start" ] && rm -rf "$other"
done

xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

dir=$root/bin
mkdir "$dir"
# Scratch files of the test (gtest's TempDir) go away with the folder too.
mkdir "$root/tmp"
export TEST_TMPDIR=$root/tmp
froms=("$bin")
[ -z "$beside" ] || froms=("$beside" "$bin")
for from in "${froms[@]}"; do
  for f in "$from"/* "$from"/.[!.]*; do
    [ -e "$f" ] || continue
    if [ -f "$f" ] && [ -x "$f" ]; then
      ln -f "$f" "$dir/" || exit 1
    else
      cp -pR "$f" "$dir/" || exit 1
    fi
  done
done

if [ $own_display = 1 ]; then
  # Xvfb takes the first free display number itself and tells it once it accepts clients. Two
  # that start at once may pick the same number: the one that lost ends, and starts again.
  number=
  for attempt in 1 2 3; do
    rm -f "$root/displayfd"
    mkfifo "$root/displayfd"
    # No auto-repeat (-r): a key whose release reaches a loaded server late is not typed again.
    Xvfb -displayfd 3 -r -screen 0 1280x1024x24 -nolisten tcp 3>"$root/displayfd" 2>"$root/xvfb.err" &
    xvfb=$!
    read -r -t 60 number <"$root/displayfd"
    [ -z "$number" ] || break
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    xvfb=
  done
  if [ -z "$number" ]; then
    echo "RunTest.sh: Xvfb did not start" >&2
    cat "$root/xvfb.err" >&2
    exit 1
  fi
  export DISPLAY=:$number
  unset XAUTHORITY
fi

# In a sanitizer build every process the test starts writes its reports into a file of its own
# here (<name>.<pid>), so that a report of a program the test started and then ended is seen too.
reports=
if [ -n "${ASAN_OPTIONS:-}${TSAN_OPTIONS:-}" ]; then
  reports=$root/sanitizer
  mkdir "$reports" || exit 1
  for options in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
    [ -z "${!options:-}" ] || export "$options=${!options}:log_path=$reports/report"
  done
  # GCC's UBSan runtime takes its log_path only through this (see the library's source).
  if [ -n "${ASAN_OPTIONS:-}" ] && [ -f "$dir/libqm_ubsan_log.so" ]; then
    export LD_PRELOAD=$dir/libqm_ubsan_log.so${LD_PRELOAD:+:$LD_PRELOAD}
  fi
fi

cd "$dir" || exit 1
"$dir/$(basename "$program")" "$@"
status=$?
if [ -n "$reports" ]; then
  for report in "$reports"/report.*; do
    [ -s "$report" ] || continue
    echo "RunTest.sh: sanitizer report of process ${report##*.}:" >&2
    cat "$report" >&2
    [ "$status" -ne 0 ] || status=1
  done
fi
exit "$status"
