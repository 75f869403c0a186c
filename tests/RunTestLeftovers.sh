#!/usr/bin/env bash
# The runner removes the folder of a runner killed outright, and only folders whose runner is gone.
set -uo pipefail
runner=$(cd "$(dirname "$0")" && pwd)/RunTest.sh
tmp=$(mktemp -d)
sleeper=
trap '[ -z "$sleeper" ] || kill "$sleeper" 2>/dev/null; rm -rf "$tmp"' EXIT
mkdir "$tmp/bin" "$tmp/runs"
export TMPDIR=$tmp/runs
fail=0

# The test program: tells its process id, then waits until it is killed when MARK is set.
cat >"$tmp/bin/program" <<'EOF'
#!/usr/bin/env bash
[ -n "${MARK:-}" ] || exit 0
echo $$ >"$MARK.new" && mv "$MARK.new" "$MARK"
exec sleep 600
EOF
chmod +x "$tmp/bin/program"
folders() { ls -d "$TMPDIR"/qm_test_* 2>/dev/null | sed "s|$TMPDIR/||" | sort | tr '\n' ' '; }

# A runner killed with SIGKILL while its program runs leaves its folder.
MARK=$tmp/mark bash "$runner" "$tmp/bin/program" &
killed=$!
for _ in $(seq 600); do [ -s "$tmp/mark" ] && break; sleep 0.1; done
sleeper=$(cat "$tmp/mark" 2>/dev/null)
[ -n "$sleeper" ] || { echo "FAIL: the program never started"; exit 1; }
kill -KILL "$killed"
wait "$killed" 2>/dev/null
kill "$sleeper"
left=$(folders)
[ -n "$left" ] || { echo "FAIL: the killed runner left no folder"; fail=1; }

# Planted folders: name | what its runner file says ("-": it has none) | kept by the next runner
self_start=$(awk '{ sub(/.*\) /, ""); print $20 }' "/proc/$$/stat")
cases=(
  "qm_test_live|$$ $self_start|yes"
  "qm_test_reused|$$ 1|no"
  "qm_test_gone|999999999 5|no"
  "qm_test_unnamed|-|yes"
  "qm_test_empty||yes"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name says kept <<<"$c"
  mkdir "$TMPDIR/$name"
  [ "$says" = "-" ] || echo "$says" >"$TMPDIR/$name/runner"
done

bash "$runner" "$tmp/bin/program" || { echo "FAIL: the next runner failed"; fail=1; }
for f in $left; do
  [ ! -e "$TMPDIR/$f" ] || { echo "FAIL: the killed runner's folder $f is still there"; fail=1; }
done
for c in "${cases[@]}"; do
  IFS='|' read -r name says kept <<<"$c"
  if [ "$kept" = yes ] && [ ! -d "$TMPDIR/$name" ]; then
    echo "FAIL: $name (runner file \"$says\") was removed"; fail=1
  elif [ "$kept" = no ] && [ -d "$TMPDIR/$name" ]; then
    echo "FAIL: $name (runner file \"$says\") was kept"; fail=1
  fi
done
expected="qm_test_empty qm_test_live qm_test_unnamed "
[ "$(folders)" = "$expected" ] || { echo "FAIL: left $(folders), expected $expected"; fail=1; }
[ $fail = 0 ] && echo "runner leftovers: ok"
exit $fail
