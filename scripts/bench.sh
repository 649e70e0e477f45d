#!/usr/bin/env bash
# Runs every benchmark of a release tree and prints their ratios as one table: each row the
# median of five rounds (ours and the peer one after the other in every round) and its spread,
# the least and the most round. The machine's load is printed beside every program.
# Arguments after the tree are passed to every benchmark (e.g. --benchmark_repetitions=7 for
# seven rounds).
set -uo pipefail
build=${1:-build/release}
shift || true
table=$(mktemp)
trap 'rm -f "$table"' EXIT
export NX_BENCH_TABLE="$table"
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  # Times without the heap meter, then the heap figures with it, in separate runs.
  for meter in off only; do
    echo "== $(basename "$b") (heap meter: $meter; load: $(cut -d' ' -f1-3 /proc/loadavg))"
    # The screen's benchmark runs on an X server of its own when there is no display.
    run=()
    if [ "$(basename "$b")" = bench_present ] && [ -z "${DISPLAY:-}" ]; then
      run=(bash "$(dirname "$0")/xvfb-test-server.sh")
    fi
    NX_BENCH_HEAP_METER=$meter "${run[@]}" "$b" "$@"
    rc=$?
    [ $rc -eq 0 ] || echo "-- $(basename "$b") failed (exit code $rc)"
  done
done
echo
echo "All ratios (ours / peer, after a warm-up): the median of the rounds, the spread from the least to the most"
echo "(the rounds counted in brackets); ours and peer the median times of the rounds"
echo "Load at the end: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
{
  printf 'goal\tmeasure\tratio\tspread\ttarget\tours\tpeer\n'
  cat "$table"
} | column -t -s $'\t'
