# Sourced by build.sh and the planted-fault check: `qm_sanitizer_env address|thread` exports the
# run-time options of that mode, with the suppression files beside this one, for every test and
# every program a test starts. Reports fail the program: UBSan halts at the first one, LSan and
# TSan end it with a non-zero status.
qm_sanitizer_env() {
  local dir
  dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  # No accessibility bridge: under Xvfb there is no bus for it, and it keeps its D-Bus buffers.
  export NO_AT_BRIDGE=1
  # No OpenGL probe when GDK opens the display (the program draws nothing with GL): Xvfb's
  # software GL keeps its state in a driver unloaded before the leak check, which would see
  # that state as leaked from an unknown module that no suppression can name.
  export GDK_GL=disable
  case "$1" in
    address)
      # Tests preload a small library of theirs (a fixed rand) before the runtime; it replaces no
      # function the runtime intercepts.
      export ASAN_OPTIONS="detect_leaks=1:verify_asan_link_order=0"
      export LSAN_OPTIONS="suppressions=$dir/lsan.supp:print_suppressions=0"
      export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
      ;;
    thread)
      export TSAN_OPTIONS="suppressions=$dir/tsan.supp:print_suppressions=0:second_deadlock_stack=1"
      ;;
    *) echo "unknown sanitizer mode '$1' (address or thread)" >&2; return 2 ;;
  esac
}
