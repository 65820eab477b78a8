#!/usr/bin/env bash
# The arm64 build under emulation: the test programs it built, then the story played by the bot from
# a fresh install through qemu-aarch64, and the same run on the desktop build; their per-level
# digests are compared (tools/compare-digests.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
# With ARM64_TARGETS naming a few programs, the others were not built: their placeholders are skipped,
# and so are the fuzz targets' regression runs whose program is not there.
skip='_NOT_BUILT$'
for t in scene feed store driver; do
  [ -x "build/arm64/tests/fuzz/fuzz_$t" ] || skip="$skip|^Fuzz\\.$t\\."
done
ctest --preset arm64 -j "$jobs" -E "$skip"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
story=(--headless --autoplay --digest --reset --seed 1 --fixed-dt 0.016666666666666666 --content content)
echo "== the story on the desktop build"
build/release/busyday "${story[@]}" --data-dir "$work/host" | tee "$work/host.txt"
echo "== the story on the arm64 build, emulated"
qemu-aarch64 -L / build/arm64/busyday "${story[@]}" --data-dir "$work/arm64" | tee "$work/arm64.txt"
tools/compare-digests.sh "$work/host.txt" "$work/arm64.txt"
