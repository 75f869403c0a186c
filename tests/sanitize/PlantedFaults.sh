#!/usr/bin/env bash
# The sanitizer mode of a build hides nothing of the project: a small wxWidgets program built
# with the build's compiler and flags plants one fault at a time (Planted.cpp) and runs it under
# the mode's options and suppressions (env.sh); each fault must end with its report and a failing
# status, its stacks passing through the toolkit's frames, and the run without a fault must end
# clean. Every suppression must name a toolkit library, or a function one of them exports.
# usage: PlantedFaults.sh address|thread <work folder> <c++ compiler> <compiler flags...>
set -uo pipefail
mode=$1 work=$2 cxx=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/env.sh"
qm_sanitizer_env "$mode" || exit 2
export GDK_BACKEND=x11
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Suppressions name whole libraries of the desktop stack (WebKit, JavaScriptCore, fontconfig,
# Pango, GLib, GTK, X), or a function the toolkit (wxWidgets included) or the C library's
# threads export; never the program's own code.
desktop='lib(webkit2gtk|javascriptcoregtk|fontconfig|pango|pangocairo|pangoft2|glib|gobject|gio|gtk|gdk|gdk_pixbuf|X11|xcb)(-[0-9.]+)?\.so'
libdir=$(dirname "$(ldconfig -p | grep -m1 -o '/[^ ]*/libglib-2\.0\.so\.0$')")
# The names those libraries export, read once per run (nm of WebKit alone takes seconds).
rm -f "$work/exported.txt"
symbols() {
  local lib
  for lib in "$libdir"/lib{webkit2gtk,javascriptcoregtk,fontconfig,pango,glib,gobject,gio,gtk,gdk,X11,xcb,wx_}*.so.* "$libdir"/libc.so.6; do
    [ -f "$lib" ] || continue
    nm -DC --defined-only "$lib" 2>/dev/null | cut -d' ' -f3-
  done
}
exported() {
  [ -f "$work/exported.txt" ] || { mkdir -p "$work" && symbols >"$work/exported.txt"; }
  awk -v p="$1" 'index($0, p) == 1 && substr($0, length(p) + 1, 1) ~ /^([(@]|)$/ { found = 1; exit } END { exit !found }' \
    "$work/exported.txt"
}
for supp in "$here"/*.supp; do
  while IFS= read -r line; do
    case "$line" in ''|'#'*) continue ;; esac
    pattern=${line#*:}
    [[ "$pattern" =~ ^$desktop$ ]] && continue
    exported "$pattern" || fail "$(basename "$supp"): '$line' names no desktop library nor a function the toolkit or libc exports"
  done <"$supp"
done

mkdir -p "$work"
# shellcheck disable=SC2046
if ! "$cxx" "$@" $(wx-config --cxxflags) "$here/Planted.cpp" -o "$work/planted" $(wx-config --libs core,base) -pthread; then
  echo "FAIL: the planted program does not build" >&2
  exit 1
fi

# expect <fault> <report text> <frame of the fault> [library...]: a failing status, the report, the
# planted frame, and a frame of each library named (of wxWidgets when none is).
expect() {
  local fault=$1 report=$2 frame=$3 out="$work/$1.out" status lib
  shift 3
  timeout 300 "$work/planted" "$fault" >"$out" 2>&1
  status=$?
  if [ "$fault" = none ]; then
    [ "$status" -eq 0 ] || fail "the run without a fault ended with $status: $(cat "$out")"
    ! grep -q 'Sanitizer' "$out" || fail "the run without a fault reported: $(cat "$out")"
    return
  fi
  [ "$status" -ne 0 ] || fail "$fault: the program ended with 0: $(cat "$out")"
  grep -q "$report" "$out" || fail "$fault: no '$report' in $(cat "$out")"
  grep -q "$frame" "$out" || fail "$fault: the report does not name $frame: $(cat "$out")"
  [ $# -gt 0 ] || set -- libwx_
  for lib in "$@"; do
    grep -q "$lib" "$out" || fail "$fault: the report's stacks have no frame of $lib: $(cat "$out")"
  done
}

expect none "" ""
case "$mode" in
  address)
    expect use-after-free 'AddressSanitizer: heap-use-after-free' UseAfterFree
    expect signed-overflow 'runtime error: signed integer overflow' SignedOverflow
    expect bad-downcast "runtime error: downcast of address .* which does not point to an object of type 'Square'" BadDowncast
    # The whole stack of the allocation, down to the toolkit's main loop, meets the suppressions.
    ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0:malloc_context_size=256" \
      expect leak 'LeakSanitizer: detected memory leaks' Leak libgtk-3 libgdk-3 libgobject-2 libglib-2
    ;;
  thread)
    expect race 'ThreadSanitizer: data race' Race
    ;;
esac
if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "every planted fault reported under $mode"
