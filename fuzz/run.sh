#!/usr/bin/env bash
# Builds the fuzz targets under the fuzzing engine with clang and runs each for
# a bounded time.
#
# Usage: fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]
#   SECONDS_PER_TARGET  how long each target runs (default 60)
#   TARGET              a target name such as "text" ("text_fuzz" works too);
#                       default: every fuzz/*_fuzz.cpp
# Environment:
#   MORVANEL_FUZZ_BUILD_DIR  clang build directory (default build/fuzz)
#   MORVANEL_FUZZ_ARGS       extra engine flags, e.g. "-max_len=256 -jobs=2"
#
# Each target fuzzes a scratch corpus, BUILD/runs/TARGET/corpus, that keeps
# what earlier runs found and takes in the seeds of fuzz/corpus/TARGET/ first.
# An input that crashes, leaks, hangs or runs out of memory is copied into
# fuzz/corpus/TARGET/ as regression-<sha1>, where the replay test picks it up;
# the script then exits with status 1 (after running the remaining targets).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
fuzz_dir=$root/fuzz
build=${MORVANEL_FUZZ_BUILD_DIR:-$root/build/fuzz}
extra_args=${MORVANEL_FUZZ_ARGS:-}

seconds=60
if [[ $# -gt 0 ]]; then
  seconds=$1
  shift
fi
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "run.sh: seconds per target must be a positive whole number, not '$seconds'" >&2
  exit 2
fi

targets=()
if [[ $# -gt 0 ]]; then
  for target in "$@"; do
    targets+=("${target%_fuzz}")
  done
else
  for source in "$fuzz_dir"/*_fuzz.cpp; do
    name=$(basename "$source")
    targets+=("${name%_fuzz.cpp}")
  done
fi
for target in "${targets[@]}"; do
  if [[ ! -f $fuzz_dir/${target}_fuzz.cpp || ! -d $fuzz_dir/corpus/$target ]]; then
    echo "run.sh: no fuzz target '$target' (wants fuzz/${target}_fuzz.cpp and fuzz/corpus/$target/)" >&2
    exit 2
  fi
done

mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DMORVANEL_BUILD_TESTS=OFF -DMORVANEL_BUILD_BENCH=OFF >"$build/configure.log" 2>&1 || {
  cat "$build/configure.log" >&2
  exit 1
}
if ! grep -q '^MORVANEL_HAVE_LIBFUZZER:INTERNAL=1$' "$build/CMakeCache.txt"; then
  echo "run.sh: the libFuzzer runtime does not link with clang++ (Debian: libclang-rt-14-dev)" >&2
  exit 1
fi
build_targets=()
for target in "${targets[@]}"; do
  build_targets+=("${target}_fuzz")
done
cmake --build "$build" -j4 --target "${build_targets[@]}"

failed=0
for target in "${targets[@]}"; do
  exe=$build/fuzz/${target}_fuzz
  work=$build/runs/$target
  seeds=$fuzz_dir/corpus/$target
  mkdir -p "$work/corpus" "$work/artifacts"
  rm -f "$work"/artifacts/* "$work/minimized"

  echo "== $target: merging seeds into $work/corpus"
  "$exe" -merge=1 "$work/corpus" "$seeds" >"$work/merge.log" 2>&1 || {
    echo "run.sh: merging the seeds of $target failed; see $work/merge.log" >&2
    failed=1
    continue
  }

  echo "== $target: fuzzing for $seconds s (log: $work/fuzz.log)"
  status=0
  # shellcheck disable=SC2086  # extra_args is a list of flags
  "$exe" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" $extra_args "$work/corpus" >"$work/fuzz.log" 2>&1 ||
    status=$?

  found=0
  for artifact in "$work"/artifacts/{crash,leak,timeout,oom}-*; do
    [[ -f $artifact ]] || continue
    # A smaller input that fails the same way makes a better seed; keep the
    # original when the engine cannot shrink it (hangs, memory).
    regression=$artifact
    if "$exe" -minimize_crash=1 -max_total_time=30 -exact_artifact_path="$work/minimized" \
      "$artifact" >"$work/minimize.log" 2>&1 && [[ -s $work/minimized ]]; then
      regression=$work/minimized
    fi
    hash=$(sha1sum "$regression" | cut -d' ' -f1)
    cp "$regression" "$seeds/regression-$hash"
    echo "run.sh: $target: $(basename "$artifact") saved as fuzz/corpus/$target/regression-$hash" >&2
    found=1
  done
  if [[ $status -ne 0 || $found -ne 0 ]]; then
    # The fault report, without the engine's progress lines.
    grep -v '^#[0-9]' "$work/fuzz.log" | tail -n 40 >&2
    echo "run.sh: $target FAILED (engine status $status)" >&2
    failed=1
  else
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb|stat::new_units_added)' \
      "$work/fuzz.log" || true
    echo "== $target: no faults found"
  fi
done
exit "$failed"
