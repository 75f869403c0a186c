#!/usr/bin/env bash
# Fails when a library includes a header of a library on its own floor or above it.
# One line per floor, lowest first; a folder is one library (a listed subfolder is its own).
# Every folder of the tree with a CMakeLists.txt below terminal/, platform/, shared/ and the
# plug-in deliverables must be listed. Usage: IncludeLayers.sh [tree]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
floors=(
  "platform/win"
  "platform/ctp platform/desktop platform/embed platform/webview"
  "shared"
  "terminal/util"
  "terminal/util/gui"
  "terminal/config"
  "terminal/trading"
  "terminal/refdata"
  "terminal/datamgr"
  "terminal/datacenter"
  "terminal/localorder terminal/positionops"
  "terminal/widgets/list terminal/widgets/msgbox"
  "terminal/widgets"
  "terminal/docking"
  "terminal/shell"
  "terminal/views"
  "terminal/orderentry terminal/orderpanels terminal/positionops/dialogs"
  "terminal/localorderpanels"
  "terminal/settings terminal/accountpages terminal/options"
  "terminal/dialogs"
  "terminal/pluginhost"
  "terminal/app"
  "hookline strikegrid/grid"
  "strikegrid tapdeal"
)

bad=0
# Every library folder of the tree is on a floor (the ctp stand-in's inner folders are its own).
listed=" ${floors[*]} "
while read -r cm; do
  dir=${cm%/CMakeLists.txt}
  case $dir in platform/ctp/*) continue ;; esac
  if [[ $listed != *" $dir "* ]]; then
    echo "$dir is on no floor"; bad=1
  fi
done < <(find terminal platform shared hookline strikegrid tapdeal -name CMakeLists.txt 2>/dev/null | sort)

# Each include: the libraries of the including file and of the header (the longest listed
# folder that holds each); a header on the same floor or above is refused.
floor_table=$(for ((i = 0; i < ${#floors[@]}; i++)); do echo "$i ${floors[$i]}"; done)
roots=$(for d in terminal platform shared hookline strikegrid tapdeal; do if [ -d "$d" ]; then echo "$d"; fi; done)
hits=$(grep -rnoE --include='*.h' --include='*.cpp' --include='*.c' '^#include "[^"]+"' $roots |
  awk -v table="$floor_table" '
    BEGIN {
      n = split(table, rows, "\n")
      for (r = 1; r <= n; r++) {
        k = split(rows[r], f, " ")
        for (j = 2; j <= k; j++) floor[f[j]] = f[1]
      }
    }
    function lib(path,   p) {
      p = path
      while (p != "") {
        if (p in floor) return p
        if (index(p, "/") == 0) return ""
        sub(/\/[^\/]*$/, "", p)
      }
      return ""
    }
    {
      split($0, a, ":")
      file = a[1]; line = a[2]
      target = $0; sub(/^[^"]*"/, "", target); sub(/"$/, "", target)
      from = file; sub(/\/[^\/]*$/, "", from); from = lib(from)
      to = target; sub(/\/[^\/]*$/, "", to); to = lib(to)
      if (from == "" || to == "" || from == to) next
      if (floor[to] + 0 >= floor[from] + 0) print file ":" line ": " from " includes " to
    }')
if [ -n "$hits" ]; then
  echo "$hits"; bad=1
fi
exit $bad
