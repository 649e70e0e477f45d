#!/usr/bin/env bash
# Runs libFuzzer targets of tests/fuzz for a while: each named target over a work copy of its
# seed corpus (tests/fuzz/corpus/<folder>, with its dictionary when it has one), for the time
# given, with N workers (libFuzzer's fork mode; one worker runs the fuzzer in-process). The
# fuzzing tree build/fuzz is configured and the targets built first when needed (clang,
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer; cmake/README.md).
#   scripts/fuzz-campaign.sh [--time SECONDS] [--jobs N] TARGET...
#     TARGET   a target's name as tests/fuzz/CMakeLists.txt gives it (script_lifetime, zip_reader, ...)
#     --time   seconds each target runs (default 60)
#     --jobs   workers each target runs with (default 1); building uses $JOBS jobs (default 3)
# The work copies, libFuzzer's logs and what a run found are under build/fuzz/campaign/<target>;
# the checked-in corpus is not changed. libFuzzer's figures are printed at the end of each run.
# Exit code: 0 when no target found anything, 1 when one did (its input is left where the
# run says), 2 on a wrong call or a failed build.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

time_limit=60
jobs=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) time_limit="${2:?--time needs seconds}"; shift 2 ;;
    --time=*) time_limit="${1#--time=}"; shift ;;
    --jobs) jobs="${2:?--jobs needs a number}"; shift 2 ;;
    --jobs=*) jobs="${1#--jobs=}"; shift ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "usage: scripts/fuzz-campaign.sh [--time SECONDS] [--jobs N] TARGET..." >&2
  exit 2
fi
if ! [[ "$time_limit" =~ ^[0-9]+$ && "$jobs" =~ ^[0-9]+$ ]] || [ "$time_limit" -lt 1 ] || [ "$jobs" -lt 1 ]; then
  echo "--time and --jobs take positive whole numbers" >&2
  exit 2
fi

# A target's corpus folder and dictionary, as its line in tests/fuzz/CMakeLists.txt names them.
fuzz_dir=tests/fuzz
declare -A corpus_of dict_of
for t in "${targets[@]}"; do
  line=$(grep -E "^nx_add_fuzz_target\($t " "$fuzz_dir/CMakeLists.txt" || true)
  if [ -z "$line" ]; then
    echo "no fuzz target $t in $fuzz_dir/CMakeLists.txt" >&2
    exit 2
  fi
  corpus=$(sed -n 's/.* CORPUS \([^ )]*\).*/\1/p' <<<"$line")
  corpus_of[$t]="${corpus:-$t}"
  dict_of[$t]=$(sed -n 's/.* DICT \([^ )]*\).*/\1/p' <<<"$line")
done

build=build/fuzz
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DNX_LIBFUZZER=ON -DNX_SANITIZE=ON \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" -DNX_UNITY=ON \
    >"$build.configure.log" 2>&1 || {
    echo "configuring $build failed (see $build.configure.log)" >&2
    exit 2
  }
fi
if ! cmake --build "$build" -j "${JOBS:-3}" --target "${targets[@]/#/fuzz_}"; then
  echo "building the targets failed" >&2
  exit 2
fi

# The leak checker's interception of __tls_get_addr stays off, as in the test runs
# (nx_sanitized_test_environment in cmake/NxTargets.cmake).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0:max_allocation_size_mb=512"

found=0
for t in "${targets[@]}"; do
  work="$root/$build/campaign/$t/$(date +%Y%m%d-%H%M%S)"
  mkdir -p "$work/corpus" "$work/found"
  cp -r "$fuzz_dir/corpus/${corpus_of[$t]}/." "$work/corpus/"
  args=("$work/corpus" -malloc_limit_mb=512 -timeout="${FUZZ_TIMEOUT:-60}" -max_total_time="$time_limit"
    -artifact_prefix="$work/found/" -print_final_stats=1)
  [ -n "${dict_of[$t]}" ] && args+=(-dict="$root/$fuzz_dir/${dict_of[$t]}")
  [ "$jobs" -gt 1 ] && args+=(-fork="$jobs")
  echo "== $t: ${time_limit}s, $jobs worker(s), work copy $work"
  status=0
  # In the work folder: libFuzzer leaves its own files in the current folder.
  (cd "$work" && "$root/$build/tests/fuzz/fuzz_$t" "${args[@]}") >"$work/fuzz.log" 2>&1 || status=$?
  # libFuzzer's figures: its last progress line and its final statistics.
  grep -E '^#[0-9]+' "$work/fuzz.log" | tail -n 1 || true
  grep -E '^(stat::|INFO: (exiting|fuzzed for)|Done [0-9]+ runs)' "$work/fuzz.log" || true
  # Crashes, leaks, time-outs and memory blow-ups are findings; libFuzzer's slow units are
  # only named (on a busy machine any input may be one).
  inputs=$(find "$work/found" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | sort)
  slow=$(find "$work/found" -type f -name 'slow-unit-*' | sort)
  for f in $slow; do echo "   slow input: $f"; done
  if [ "$status" -ne 0 ] || [ -n "$inputs" ]; then
    found=1
    echo "!! $t found something (exit code $status); the log is $work/fuzz.log"
    grep -E '^(==[0-9]+==ERROR|SUMMARY:|.*runtime error:)' "$work/fuzz.log" | head -n 5 || true
    for f in $inputs; do echo "   input: $f (replay: $build/tests/fuzz/fuzz_$t $f)"; done
  else
    echo "   nothing found; corpus now $(find "$work/corpus" -type f | wc -l) inputs"
  fi
done
exit "$found"
