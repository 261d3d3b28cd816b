#!/usr/bin/env bash
# Runs the fuzz targets for as long as asked, a few at a time, from their seed corpora.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# SECONDS per target (default 600); TARGET names as in fuzz/corpus (default: all of them).
# JOBS (default 3) sets how many run at once, FUZZ_BUILD_DIR (default build-asan) the build tree.
# New inputs collect in <build>/fuzz/findings/<target>/corpus; an input that fails is saved
# beside it and printed. Exits non-zero when any target fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
build_dir=${FUZZ_BUILD_DIR:-build-asan}
jobs=${JOBS:-3}
targets=("$@")
if ((${#targets[@]} == 0)); then
  mapfile -t targets < <(ls fuzz/corpus)
fi

bash scripts/sanitizer-tree.sh address "$build_dir" "${targets[@]/%/_fuzzer}" >/dev/null

# Sanitizer options as the tree's tests get them.
while IFS= read -r line; do
  if [[ $line =~ ^set\(ENV\{([A-Z_]+)\}\ \"(.*)\"\)$ ]]; then
    export "${BASH_REMATCH[1]}=${BASH_REMATCH[2]}"
  fi
done <"$build_dir/SanitizerEnvironment.cmake"

run_target() {
  local target=$1 findings="$build_dir/fuzz/findings/$1"
  mkdir -p "$findings/corpus"
  if "$build_dir/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$findings/" "$findings/corpus" "fuzz/corpus/$target" >"$findings/log" 2>&1; then
    echo "$target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$findings/log" | grep -o '[0-9]*$') runs in ${seconds}s, nothing found"
  else
    echo "$target: FAILED (log: $findings/log)"
    tail -n 40 "$findings/log"
    return 1
  fi
}

passed=0 failed=0 running=()
for target in "${targets[@]}"; do
  run_target "$target" &
  running+=($!)
  if ((${#running[@]} >= jobs)); then
    if wait "${running[0]}"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
    running=("${running[@]:1}")
  fi
done
for pid in "${running[@]}"; do
  if wait "$pid"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
echo "fuzz: $passed passed, $failed failed"
((failed == 0))
