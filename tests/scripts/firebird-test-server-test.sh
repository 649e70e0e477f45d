#!/usr/bin/env bash
# Checks scripts/firebird-test-server.sh: a run whose server dies is reported as such,
# with the way it ended, and fails even when the command itself succeeded; a run whose
# server lives passes the command's exit status on and says nothing of the kind.
#   tests/scripts/firebird-test-server-test.sh PATH/TO/firebird-test-server.sh
# Exit 77 (skipped) where no Firebird server is installed.
set -uo pipefail
script=$1
if [ ! -x /usr/sbin/firebird ] || ! command -v isql-fb >/dev/null; then
  echo "no Firebird server installed"
  exit 77
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
failed=0
fail() {
  echo "FAILED: $1"
  sed 's/^/  | /' "$out"
  failed=1
}

# The server of the run, found by the port the script hands to the command.
server_pid='ss -ltnpH "sport = :${NX_FIREBIRD_SERVER#*/}" | grep -o "pid=[0-9]*" | head -1 | cut -d= -f2'

timeout 120 bash "$script" bash -c "kill -SEGV \$($server_pid); sleep 2; exit 0" >"$out" 2>&1
rc=$?
[ "$rc" -ne 0 ] || fail "a run whose server was killed passed"
grep -q "died during the run: killed by signal 11 (SEGV)" "$out" || fail "the dead server is not reported"
grep -q "ended at .* while the tests ran" "$out" || fail "the death is not told while the command runs"

timeout 120 bash "$script" bash -c "exit 3" >"$out" 2>&1
rc=$?
[ "$rc" -eq 3 ] || fail "the command's exit status 3 came back as $rc"
if grep -q "died\|ended at" "$out"; then fail "a living server is reported dead"; fi

timeout 120 bash "$script" bash -c 'test -n "$NX_FIREBIRD_SERVER" && test -d "$NX_FIREBIRD_DATA"' >"$out" 2>&1
[ $? -eq 0 ] || fail "the command does not see the server's variables"

[ "$failed" -eq 0 ] && echo "ok: the dead server is reported, a living one is not"
exit "$failed"
