#!/usr/bin/env bash
# The layer check passes on the tree and fails on each planted fault, in a temporary copy.
set -uo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# name | file to plant | line written into it (a new folder when the file is a CMakeLists.txt)
cases=(
  "upward include|terminal/util/Planted.h|#include \"terminal/app/MainFrame.h\""
  "same floor|terminal/localorder/Planted.cpp|#include \"terminal/positionops/MovePositionServiceThread.h\""
  "window module includes the program|terminal/views/Planted.cpp|#include \"terminal/app/FrameBase.h\""
  "library on no floor|terminal/unlisted/CMakeLists.txt|qm_library(qm_unlisted)"
)

fail=0
copy() {
  rm -rf "$tmp/tree" && mkdir -p "$tmp/tree/tests"
  cp -r "$src/terminal" "$src/platform" "$src/shared" "$tmp/tree/"
  cp "$src/tests/IncludeLayers.sh" "$tmp/tree/tests/"
}

copy
if ! out=$(bash "$tmp/tree/tests/IncludeLayers.sh" "$tmp/tree"); then
  echo "FAIL: the tree itself is refused:"; echo "$out"; fail=1
fi
for c in "${cases[@]}"; do
  IFS='|' read -r name file text <<<"$c"
  copy
  mkdir -p "$tmp/tree/$(dirname "$file")"
  echo "$text" >>"$tmp/tree/$file"
  if out=$(bash "$tmp/tree/tests/IncludeLayers.sh" "$tmp/tree"); then
    echo "FAIL: $name passed the check"; fail=1
  elif ! grep -q "${file%/*}" <<<"$out"; then
    echo "FAIL: $name refused without naming ${file%/*}: $out"; fail=1
  else
    echo "ok: $name"
  fi
done
exit $fail
