#!/usr/bin/env bash
# Runs a command beside a Firebird server of its own on 127.0.0.1: a fresh configuration
# folder, security database and SYSDBA password made for this run (from /dev/urandom),
# handed to the command through NX_FIREBIRD_SERVER, NX_FIREBIRD_PASSWORD and
# NX_FIREBIRD_DATA. The server is stopped and its folder removed when the command ends,
# however it ends. Every wait is bounded. When the server package is missing or the server
# does not start, the run fails and says why; a machine that truly cannot run it sets
# NX_TESTS_WITHOUT_SERVERS=1, and the command then runs alone and the end of its output says
# that the Firebird tests did not run. A server that ends before the command
# does is reported at once and again at the end, with its log, and fails the run: the
# tests would otherwise show connection errors only.
#   scripts/firebird-test-server.sh COMMAND [ARGS...]
set -euo pipefail

source "$(dirname "$0")/test-server-missing.sh"
without_server() {
  unset NX_FIREBIRD_SERVER NX_FIREBIRD_PASSWORD NX_FIREBIRD_DATA
  nx_without_server firebird-test-server "Firebird tests" "the server" "the server" "$@"
}

server_bin=/usr/sbin/firebird
fb_lib=""
for d in /usr/lib/*/firebird/3.0 /usr/lib/firebird/3.0; do
  if [ -e "$d/plugins/libEngine12.so" ]; then fb_lib=$d; break; fi
done
if [ ! -x "$server_bin" ] || [ -z "$fb_lib" ] || ! command -v isql-fb >/dev/null; then
  without_server "no Firebird server installed" "$@"
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/nxfbserver.XXXXXX")
chmod 700 "$root"
pid=""
watcher=""
# Alive: the process is there and has not ended (an ended child not yet waited for is a
# zombie, which kill -0 would still find).
server_alive() {
  local state
  state=$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}
show_server_log() {
  local shown=""
  for f in "$root/server.log" "$root/firebird.log"; do
    if [ -s "$f" ]; then
      echo "--- ${f##*/} (last 200 lines)" >&2
      tail -n 200 "$f" >&2
      shown=1
    fi
  done
  [ -n "$shown" ] || echo "(the server wrote nothing to its log)" >&2
}
stop_server() {
  if [ -n "$watcher" ]; then
    kill "$watcher" 2>/dev/null || true
    wait "$watcher" 2>/dev/null || true
    watcher=""
  fi
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  pid=""
}
cleanup() {
  stop_server
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$root/lock" "$root/tmp" "$root/data"
for f in plugins intl firebird.msg; do ln -s "$fb_lib/$f" "$root/$f"; done
export FIREBIRD="$root" FIREBIRD_LOCK="$root/lock" FIREBIRD_TMP="$root/tmp"

# The password: 32 hexadecimal digits, so it needs no quoting inside SQL.
password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')

write_conf() {
  cat > "$root/firebird.conf" <<EOF
SecurityDatabase = $root/security3.fdb
RemoteServicePort = $1
RemoteBindAddress = 127.0.0.1
ServerMode = Classic
AuthServer = Srp
UserManager = Srp
EOF
}

# The security database, made on the embedded engine; the SQL goes through standard
# input, so the password never shows on a command line.
write_conf 3050
timeout 60 isql-fb -q -user SYSDBA >/dev/null <<EOF
CREATE DATABASE '$root/security3.fdb';
COMMIT;
EOF
timeout 60 isql-fb -q -user SYSDBA "$root/security3.fdb" >/dev/null <<EOF
CREATE USER SYSDBA PASSWORD '$password' USING PLUGIN Srp;
COMMIT;
EOF

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

port=""
for attempt in 1 2 3 4 5; do
  candidate=$((20000 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 30000))
  port_open "$candidate" && continue
  write_conf "$candidate"
  # -m: the listener starts a process of its own for each connection (the classic
  # server), so the tests' parallel connections share no engine threads.
  "$server_bin" -m >"$root/server.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    if port_open "$candidate"; then port=$candidate; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$port" ] && break
  stop_server
done
if [ -z "$port" ]; then
  echo "firebird-test-server: the server's log:" >&2
  cat "$root/server.log" >&2 || true
  without_server "the server did not start (its log is above)" "$@"
fi
echo "firebird-test-server: Firebird listens on 127.0.0.1:$port for this run" >&2

# Says so the moment the server ends during the run (polled once a second).
(
  while server_alive; do sleep 1; done
  echo "firebird-test-server: the Firebird server (pid $pid) ended at $(date +%T) while the tests ran;" \
    "the tests that use it now fail with connection errors (its log follows at the end)" >&2
) &
watcher=$!

# The command's own client side uses its own configuration (the tests make one).
unset FIREBIRD FIREBIRD_LOCK FIREBIRD_TMP
export NX_FIREBIRD_SERVER="127.0.0.1/$port" NX_FIREBIRD_PASSWORD="$password" NX_FIREBIRD_DATA="$root/data"
set +e
"$@"
rc=$?
set -e
if ! server_alive; then
  status=0
  wait "$pid" || status=$?
  if [ "$status" -gt 128 ]; then
    how="killed by signal $((status - 128)) ($(kill -l $((status - 128)) 2>/dev/null || echo unknown))"
  else
    how="exit status $status"
  fi
  echo "firebird-test-server: the Firebird server (pid $pid) died during the run: $how. Its log:" >&2
  show_server_log
  pid=""
  [ "$rc" -ne 0 ] || rc=1
fi
exit $rc
