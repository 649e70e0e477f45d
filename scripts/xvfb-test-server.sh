#!/usr/bin/env bash
# Runs a command beside an X server of its own (Xvfb): a 24-bit screen of 1920 x 1200 at
# 96 dots per inch (NX_XVFB_DPI sets another resolution) on a free display number, handed
# to the command through DISPLAY. The screen tests run on it; the server is stopped when
# the command ends, however it ends. Every wait is bounded. When Xvfb is missing or does
# not start, the run fails and says why; a machine that truly cannot run an X server sets
# NX_TESTS_WITHOUT_SERVERS=1, and the command then runs alone and the end of its output
# says that the screen tests did not run. NX_XVFB_WM=openbox runs a light window manager
# on the screen too (started once the server is up, stopped with it): the windows then get
# the frames, placement and focus rules a clerk's desktop gives them. A window manager
# that is missing or does not come up fails the run.
#   scripts/xvfb-test-server.sh COMMAND [ARGS...]
set -euo pipefail

source "$(dirname "$0")/test-server-missing.sh"
without_server() {
  unset DISPLAY
  nx_without_server xvfb-test-server "screen tests" Xvfb "a display" "$@"
}

if ! command -v Xvfb >/dev/null; then
  without_server "Xvfb is not installed" "$@"
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/nxxvfb.XXXXXX")
pid=""
wm_pid=""
cleanup() {
  if [ -n "$wm_pid" ] && kill -0 "$wm_pid" 2>/dev/null; then
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
  fi
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The server picks a free display and writes its number once it accepts connections.
mkfifo "$root/displayfd"
dpi=${NX_XVFB_DPI:-96}
case "$dpi" in *[!0-9]* | "") echo "xvfb-test-server: NX_XVFB_DPI must be a number" >&2; exit 2 ;; esac
Xvfb -displayfd 3 -screen 0 1920x1200x24 -dpi "$dpi" -nolisten tcp -noreset 3>"$root/displayfd" >"$root/log" 2>&1 &
pid=$!
display=""
if ! read -r -t 10 display <"$root/displayfd" || [ -z "$display" ]; then
  cat "$root/log" >&2 || true
  without_server "Xvfb did not start within 10 s (its log is above)" "$@"
fi
export DISPLAY=":$display"
case "${NX_XVFB_WM:-}" in
  "") ;;
  openbox)
    if ! command -v openbox >/dev/null; then
      echo "xvfb-test-server: NX_XVFB_WM=openbox, but openbox is not installed (scripts/deps.sh installs it)" >&2
      exit 2
    fi
    # A configuration of its own: no user's settings, no session.
    mkdir -p "$root/openbox"
    XDG_CONFIG_HOME="$root" openbox --sm-disable >"$root/wm.log" 2>&1 &
    wm_pid=$!
    # The manager is up once it names itself on the root window.
    up=""
    for _ in $(seq 100); do
      if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then up=1; break; fi
      kill -0 "$wm_pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -z "$up" ]; then
      cat "$root/wm.log" >&2 || true
      echo "xvfb-test-server: openbox did not come up within 10 s (its log is above)" >&2
      exit 2
    fi
    ;;
  *) echo "xvfb-test-server: NX_XVFB_WM knows only openbox" >&2; exit 2 ;;
esac
"$@"
