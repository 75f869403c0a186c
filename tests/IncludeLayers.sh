#!/usr/bin/env bash
# Fails when a library includes a header of a library above it.
# Order, lowest first; folders not named here (windows, plug-ins) may include any of them.
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(platform/win platform/ctp shared terminal/util terminal/config terminal/trading terminal/refdata
        terminal/datamgr terminal/datacenter)
bad=0
for ((i = 0; i < ${#layers[@]}; i++)); do
  low=${layers[$i]}
  [ -d "$low" ] || continue
  for ((j = i + 1; j < ${#layers[@]}; j++)); do
    high=${layers[$j]}
    hits=$(grep -rn --include='*.h' --include='*.cpp' "#include \"$high/" "$low" || true)
    if [ -n "$hits" ]; then
      echo "$low includes $high:"; echo "$hits"; bad=1
    fi
  done
done
exit $bad
