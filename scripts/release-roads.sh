#!/usr/bin/env bash
# The driver's two roads on a built tree (make test runs them on the release tree): the main
# job on the sample files as make demo runs it (scripts/demo.sh; every step's exit code
# checked), and on the X display of $DISPLAY one visual road of the host program: the
# properties dialog shown on the screen, closed with Escape (Storno) through the X server,
# and the host's exit code checked, which a crash while the module unloads after a dialog
# turns into a failure. Without a display the run fails, unless NX_TESTS_WITHOUT_SERVERS=1
# says the machine cannot run an X server; it then says at its end that the visual road did
# not run. Every wait is bounded.
#   scripts/release-roads.sh [BUILD_DIR]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd) || exit 1
host="$build/host/vurhost"
module="$build/drivers/homebank/sk_TarvoBanka/SK_TarvoBanka.vur"
for f in "$host" "$module"; do
  [ -f "$f" ] || { echo "release-roads: $f is not built" >&2; exit 1; }
done

echo "release-roads: the main job on the sample files ($build)"
if ! bash "$root/scripts/demo.sh" "$build" >"$build/demo.log" 2>&1; then
  cat "$build/demo.log"
  echo "release-roads: FAILED: the main job on the sample files (its output is above)" >&2
  exit 1
fi
echo "release-roads: the main job passed (its output: $build/demo.log)"

if [ -z "${DISPLAY:-}" ]; then
  if [ "${NX_TESTS_WITHOUT_SERVERS:-}" = 1 ]; then
    echo "*** release-roads: THE VISUAL ROAD DID NOT RUN (no display; NX_TESTS_WITHOUT_SERVERS=1)" >&2
    exit 0
  fi
  echo "release-roads: FAILED: the visual road needs an X display (DISPLAY is not set)" >&2
  exit 1
fi
command -v xdotool >/dev/null || { echo "release-roads: FAILED: xdotool is not installed" >&2; exit 1; }

temp=$(mktemp -d "${TMPDIR:-/tmp}/nxroads.XXXXXX")
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -9 "$pid" 2>/dev/null; fi
  rm -rf "$temp"
}
trap cleanup EXIT

# The host's package folder: a configuration whose system log goes into the temporary folder,
# and settings of its own (never the user's).
mkdir -p "$temp/logs"
printf '[Client]\n[Server]\n[Logs]\nLogsDirectory=%s\n[Log.SysLog]\nEnabled=1\nLevel=6\n' "$temp/logs" >"$temp/ULVEX.CFG"
title='Tarvo Banka - nastavenie parametrov'
echo "release-roads: the visual road: the properties dialog on $DISPLAY, closed with Escape"
NX_PACKAGE_DIR="$temp" XDG_STATE_HOME="$temp/state" XDG_CONFIG_HOME="$temp/config" \
  "$host" --module "$module" --extra RunVisual=A edit-properties >"$temp/out" 2>&1 &
pid=$!

fail() {
  echo "--- the host's output:" >&2
  cat "$temp/out" >&2
  echo "release-roads: FAILED: the visual road: $1" >&2
  exit 1
}

window=""
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$window" ] || fail "the window \"$title\" did not show within 30 s"
xdotool windowfocus "$window" key --delay 100 Escape

for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  fail "the host did not end within 60 s of Escape"
fi
wait "$pid"
rc=$?
pid=""
[ "$rc" -eq 0 ] || fail "the host ended with exit code $rc"
grep -rq "the visual mode shows its windows on the screen" "$temp/logs" ||
  fail "the system log does not say that the visual mode showed its windows on the screen"
echo "release-roads: the visual road passed"
