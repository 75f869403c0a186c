#!/usr/bin/env bash
# Processor and wall time of a cold build of this tree: a fresh build folder and an empty compiler
# cache of its own (both in a temporary folder, removed afterwards), configured as ./build.sh
# configures it. Measures everything (what ./build.sh test builds) and the programs ./build.sh run
# builds (target qm_programs), one after the other, and prints both.
#   cmake/ColdBuildTime.sh [all|programs]...   (default: both)
# JOBS=<n> builds n at a time (default: every core); CMAKE_ARGS are passed to the configure.
# The processor time is user + system of every process the configure and the build ran.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
JOBS=${JOBS:-$(nproc)}
work=$(mktemp -d "${TMPDIR:-/tmp}/qm-coldbuild.XXXXXX")
trap 'rm -rf "$work"' EXIT

# measure <label> [target]
measure() {
  local label=$1 target=${2:-} start end
  rm -rf "$work/build" "$work/ccache"
  mkdir -p "$work/ccache"
  start=$(date +%s.%N)
  # The subshell's children's times, as `times` reports them, once the build has ended.
  if ! (
    exec >"$work/$label.log" 2>&1
    export CCACHE_DIR="$work/ccache"
    cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-} || exit
    cmake --build "$work/build" -j"$JOBS" ${target:+--target "$target"} || exit
    times >"$work/$label.times"
  ); then
    tail -n 30 "$work/$label.log" >&2
    echo "The build of $label failed." >&2
    return 1
  fi
  end=$(date +%s.%N)
  # Second line: user and system time of the children, as 1m2.345s.
  sed -n 2p "$work/$label.times" | awk -v l="$label" -v w0="$start" -v w1="$end" -v j="$JOBS" '
    function s(t,  m) { m = t; sub(/m.*/, "", m); sub(/^[0-9]+m/, "", t); sub(/s$/, "", t); return m * 60 + t }
    { u = s($1); y = s($2)
      printf "%-11s %8.0f processor-s (%.0f user + %.0f system), %6.0f s wall at -j%d\n", l ":", u + y, u, y, w1 - w0, j }'
}

what=("$@")
[ ${#what[@]} -gt 0 ] || what=(all programs)
for w in "${what[@]}"; do
  case "$w" in
    all) measure everything ;;
    programs) measure programs qm_programs ;;
    *) echo "usage: $0 [all|programs]..." >&2; exit 2 ;;
  esac
done
