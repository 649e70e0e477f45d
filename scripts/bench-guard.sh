#!/usr/bin/env bash
# The speed guard: every benchmark of a release tree in its short form
# (NX_BENCH_GUARD=1: only the rows with a goal, one brief repetition each), times and heap
# figures in separate runs as make bench does. A row above twice its goal, or one that did
# not come out, fails the run; the rows are printed as one table at the end.
#   scripts/bench-guard.sh [RELEASE_TREE]
set -uo pipefail
build=${1:-build/release}
table=$(mktemp)
trap 'rm -f "$table"' EXIT
export NX_BENCH_TABLE="$table" NX_BENCH_GUARD=1
failed=()
found=0
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  found=1
  for meter in off only; do
    log=$(NX_BENCH_HEAP_METER=$meter "$b" 2>&1)
    rc=$?
    if [ $rc -ne 0 ]; then
      echo "$log"
      failed+=("$(basename "$b") (heap meter: $meter, exit code $rc)")
    fi
  done
done
if [ $found -eq 0 ]; then
  echo "bench-guard: no benchmark programs in $build/bench" >&2
  exit 1
fi
echo "Benchmark guard: rows with a goal (ours / peer), short form"
{
  printf 'goal\tmeasure\tratio\tspread\ttarget\tours\tpeer\n'
  cat "$table"
} | column -t -s $'\t'
if [ ${#failed[@]} -ne 0 ]; then
  echo "bench-guard: FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "bench-guard: every row within twice its goal"
