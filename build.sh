#!/usr/bin/env bash
# ./build.sh test   install what is missing, build everything and run every test
# ./build.sh run    install what is missing, build the programs (no test) and start the terminal
#                   against the simulated front
# ./build.sh build  install what is missing and build
# SANITIZE=address (ASan and UBSan) or SANITIZE=thread (TSan) builds in build-asan/ or build-tsan/
# and runs the tests with the suppressions of tests/sanitize/. JOBS=<n> builds n at a time (default:
# every core); TEST_JOBS=<n> runs n tests at a time (default: twice JOBS, as most of a test's time
# is spent waiting for its windows and its front).
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES="build-essential cmake ninja-build pkg-config ccache lld libwxgtk3.2-dev libtinyxml-dev libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev libwxgtk-webview3.2-dev libssl-dev libreaderwriterqueue-dev xvfb xauth microsocks tinyproxy locales
  fonts-noto-cjk libfreetype-dev libx11-dev libxres-dev x11-xkb-utils gdb metacity"

install_missing() {
  local installed missing=()
  # One query for all of them: a query per package costs half a second.
  installed=" $(dpkg-query -W -f='${Package}=${Status}\n' $PACKAGES 2>/dev/null |
    sed -n 's/=install ok installed$//p' | tr '\n' ' ' || true) "
  for p in $PACKAGES; do
    [[ "$installed" == *" $p "* ]] || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
  # The number-text tests switch to a decimal-comma locale.
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen
  fi
}

case "${SANITIZE:-}" in
  "") ;;
  address) BUILD_DIR=${BUILD_DIR:-build-asan}; CMAKE_ARGS="-DQM_ASAN=ON ${CMAKE_ARGS:-}" ;;
  thread) BUILD_DIR=${BUILD_DIR:-build-tsan}; CMAKE_ARGS="-DQM_TSAN=ON ${CMAKE_ARGS:-}" ;;
  *) echo "SANITIZE is address or thread" >&2; exit 2 ;;
esac
if [ -n "${SANITIZE:-}" ]; then
  . tests/sanitize/env.sh
  qm_sanitizer_env "$SANITIZE"
fi
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
TEST_JOBS=${TEST_JOBS:-$((2 * JOBS))}
# build [TARGET]: everything (the tests and benchmarks too), or only that target.
build() {
  # A configured folder is configured again by the build itself when a CMake file changed.
  if [ ! -f "$BUILD_DIR/build.ninja" ] || [ -n "${CMAKE_ARGS:-}" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-}
  fi
  cmake --build "$BUILD_DIR" -j"$JOBS" ${1:+--target "$1"}
}

# Runs the terminal (its absolute path) and returns once it and every instance it started by a
# restart have exited: 系统→重新登录 starts the new instance from the old one, which then exits.
# The instances are told apart from other runs of the same program by a mark in their
# environment, which the terminal passes on to the instances it starts. The first instance's
# exit status.
run_terminal() {
  local exe=$1 mark="QM_RUN_ID=$$.$RANDOM" status=0 pid running
  env "$mark" "$exe" || status=$?
  while :; do
    running=0
    for pid in $(pidof "$exe"); do
      grep -qzx "$mark" "/proc/$pid/environ" 2>/dev/null && running=1 && break
    done
    [ "$running" = 1 ] || break
    sleep 0.5
  done
  return "$status"
}

case "${1:-test}" in
  build) install_missing; build ;;
  test)
    install_missing; build
    cd "$BUILD_DIR"
    xvfb-run -a -s "-r -screen 0 1280x1024x24" ctest --output-on-failure -j"$TEST_JOBS" ;;
  run)
    # Only the programs it starts and what they load: the tests are built by the test command.
    install_missing; build qm_programs
    bin="$BUILD_DIR/bin"
    port=41205
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "Port $port is in use: the simulated front cannot start." >&2
      exit 1
    fi
    # Every instrument trading at any hour, so that orders fill whatever the time of day.
    "$bin/ctpfront" --port "$port" --data "$bin/ctpdata" --always-open &
    front_pid=$!
    trap 'kill "$front_pid" 2>/dev/null; wait "$front_pid" 2>/dev/null || true' EXIT
    # Start the terminal only once this front listens.
    for _ in $(seq 200); do
      kill -0 "$front_pid" 2>/dev/null || break
      (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
      sleep 0.05
    done
    if ! kill -0 "$front_pid" 2>/dev/null; then
      echo "The simulated front did not start." >&2
      exit 1
    fi
    echo "Simulated front on tcp://127.0.0.1:$port; demo account: broker 9999, user 880001, password qm888888."
    export GDK_BACKEND=x11
    if [ -n "${DISPLAY:-}" ]; then
      run_terminal "$(realpath "$bin/quillmarsh")"
    else
      echo "No display: the terminal runs under Xvfb (nothing is shown on this screen)."
      xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$(declare -f run_terminal); run_terminal \"\$1\"" run \
      "$(realpath "$bin/quillmarsh")"
    fi ;;
  *) echo "usage: $0 [test|run|build]" >&2; exit 2 ;;
esac
