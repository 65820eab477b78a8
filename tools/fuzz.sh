#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs the four of them side by side, one process
# each, for SECONDS (default 600). Each target's corpus grows in build/fuzz/corpus/<target> (seeded
# from tests/fuzz/corpus, the regression inputs and the shipped content); a crash, a hang or an
# out-of-memory input is kept in build/fuzz/artifacts/<target>/ and makes the run fail.
# Turn each one into a regression case: copy it to tests/fuzz/regressions/<target>/ and fix the fault.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
jobs="${JOBS:-4}"
tools/install-deps.sh
tools/install-deps.sh tools/fuzz-deps.txt
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzz_scene fuzz_feed fuzz_store fuzz_driver

declare -A seeds=([scene]="content/scenes" [feed]="content/feeds" [store]="" [driver]="tests/fixtures/driver/all_commands.txt")
declare -A extra=([scene]="-max_len=65536" [feed]="-max_len=65536" [store]="-max_len=65536" [driver]="-max_len=4096")
pids=()
for t in scene feed store driver; do
  corpus="build/fuzz/corpus/$t"
  artifacts="build/fuzz/artifacts/$t/"
  mkdir -p "$corpus" "$artifacts"
  for src in "tests/fuzz/corpus/$t" "tests/fuzz/regressions/$t" ${seeds[$t]}; do
    if [[ -d "$src" ]]; then cp -n "$src"/* "$corpus"/ 2>/dev/null || true; elif [[ -f "$src" ]]; then cp -n "$src" "$corpus"/; fi
  done
  build/fuzz/tests/fuzz/fuzz_$t "$corpus" -dict="tests/fuzz/$t.dict" -max_total_time="$seconds" -timeout=20 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts" ${extra[$t]} \
    >"build/fuzz/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do wait "${pids[$i]}" || failed=1; done
for t in scene feed store driver; do
  log="build/fuzz/$t.log"
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  runs=$(grep -E 'stat::number_of_executed_units' "$log" | tail -1 | awk '{print $2}' || true)
  found=$(find "build/fuzz/artifacts/$t" -type f | wc -l)
  echo "fuzz $t: ${runs:-?} executions in ${seconds} s; last status: ${last:-none}; artifacts: $found"
  [[ "$found" -eq 0 ]] || failed=1
done
exit $failed
