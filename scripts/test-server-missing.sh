# Sourced by the test-server scripts. A server the run needs is missing or did not start:
# fail and say why, or, with NX_TESTS_WITHOUT_SERVERS=1 (a machine that truly cannot run it),
# run the command alone and say loudly after it which tests did not run.
#   nx_without_server SCRIPT TESTS INSTALL NEEDS REASON COMMAND [ARGS...]
# SCRIPT names the script in its messages, TESTS the tests that cannot run ("screen tests"),
# INSTALL what to install, NEEDS what those tests need ("a display"), REASON why it is missing.
nx_without_server() {
  local script=$1 tests=$2 install=$3 needs=$4 reason=$5
  shift 5
  echo "$script: $reason" >&2
  if [ "${NX_TESTS_WITHOUT_SERVERS:-}" != 1 ]; then
    echo "$script: the $tests cannot run; install $install (scripts/deps.sh does)," \
      "or set NX_TESTS_WITHOUT_SERVERS=1 to run the other tests without them" >&2
    exit 1
  fi
  set +e
  "$@"
  local rc=$?
  set -e
  echo "" >&2
  echo "*** $script: THE ${tests^^} DID NOT RUN ($reason; NX_TESTS_WITHOUT_SERVERS=1):" \
    "every test that needs $needs skipped" >&2
  exit $rc
}
