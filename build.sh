#!/usr/bin/env bash
# ./build.sh test   install what is missing, build everything and run every test
# ./build.sh run    install what is missing, build and start the terminal against the simulated front
# ./build.sh build  install what is missing and build
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES="build-essential cmake ninja-build pkg-config ccache libwxgtk3.2-dev libtinyxml-dev libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev libwxgtk-webview3.2-dev libssl-dev libreaderwriterqueue-dev xvfb xauth microsocks tinyproxy locales
  fonts-noto-cjk libfreetype-dev libx11-dev x11-xkb-utils"

install_missing() {
  local missing=()
  for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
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

BUILD_DIR=${BUILD_DIR:-build}
build() {
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-}
  cmake --build "$BUILD_DIR" -j"$(nproc)"
}

case "${1:-test}" in
  build) install_missing; build ;;
  test)
    install_missing; build
    cd "$BUILD_DIR"
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)" ;;
  run)
    install_missing; build
    bin="$BUILD_DIR/bin"
    port=41205
    # Every instrument trading at any hour, so that orders fill whatever the time of day.
    "$bin/ctpfront" --port "$port" --data "$bin/ctpdata" --always-open &
    front_pid=$!
    trap 'kill "$front_pid" 2>/dev/null; wait "$front_pid" 2>/dev/null || true' EXIT
    # Start the terminal only once this front listens (a port held by another program stops it).
    for _ in $(seq 100); do
      kill -0 "$front_pid" 2>/dev/null || break
      (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
      sleep 0.1
    done
    sleep 0.2
    if ! kill -0 "$front_pid" 2>/dev/null; then
      echo "The simulated front did not start (is port $port in use?)." >&2
      exit 1
    fi
    echo "Simulated front on tcp://127.0.0.1:$port; demo account: broker 9999, user 880001, password qm888888."
    export GDK_BACKEND=x11
    if [ -n "${DISPLAY:-}" ]; then
      "$bin/quillmarsh"
    else
      echo "No display: the terminal runs under Xvfb (nothing is shown on this screen)."
      xvfb-run -a -s "-screen 0 1280x1024x24" "$bin/quillmarsh"
    fi ;;
  *) echo "usage: $0 [test|run|build]" >&2; exit 2 ;;
esac
