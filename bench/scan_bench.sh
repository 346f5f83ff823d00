#!/usr/bin/env bash
# Scan benchmark: generates a macOS-like home of about 300,000 files (once), then
# measures, on the same warm tree, the whole-process wall time and peak memory of a
# complete scan next to `du -sb` and `gdu -n -p`, and prints the ratios.
#
#   bench/scan_bench.sh [DIR]      DIR defaults to ${TMPDIR:-/tmp}/pellacor-scan-bench
#   RUNS=N                         measured runs per tool (default 5; medians reported)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-${TMPDIR:-/tmp}/pellacor-scan-bench}"
runs="${RUNS:-5}"
build="$repo/build"

for tool in /usr/bin/time du gdu python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)" >&2; exit 2; }
done

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target pellacor-scan-bench -j"$(nproc)" >/dev/null
python3 "$repo/bench/make_home.py" "$dir"

home="$dir/home"
system_root="$dir/system"   # the fixed system locations resolve here (empty)
mkdir -p "$system_root"
data="$home/Library/Application Support/com.varlo.pellacor"
files=$(find "$home" -mindepth 1 | wc -l)

timing="$dir/time.txt"
# Runs one tool under /usr/bin/time; prints "seconds peak_kib".
measure() {
  case "$1" in
    du) /usr/bin/time -f "%e %M" -o "$timing" du -sb "$home" >/dev/null ;;
    gdu) /usr/bin/time -f "%e %M" -o "$timing" gdu -n -p "$home" >/dev/null ;;
    scan)
      /usr/bin/time -f "%e %M" -o "$timing" env HOME="$home" "$build/bench/pellacor-scan-bench" \
        --system-root "$system_root" >"$dir/scan-output.txt"
      # The scan's own files (results, logs) would change the tree for the next run.
      rm -rf "$data"
      ;;
  esac
  tail -1 "$timing"
}

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

# Warm the caches once with every tool.
for tool in du gdu scan; do measure "$tool" >/dev/null; done

declare -A times mems
for _ in $(seq "$runs"); do
  for tool in du gdu scan; do
    read -r t m < <(measure "$tool")
    times[$tool]+="$t"$'\n'
    mems[$tool]+="$m"$'\n'
  done
done

declare -A T M
for tool in du gdu scan; do
  T[$tool]=$(printf '%s' "${times[$tool]}" | median)
  M[$tool]=$(printf '%s' "${mems[$tool]}" | median)
done

echo "tree: $home ($files entries), $runs runs each, medians, warm cache, $(nproc) cores"
awk -v td="${T[du]}" -v tg="${T[gdu]}" -v ts="${T[scan]}" \
    -v md="${M[du]}" -v mg="${M[gdu]}" -v ms="${M[scan]}" 'BEGIN {
  printf "%-12s %10s %16s\n", "", "wall (s)", "peak RSS (MiB)"
  printf "%-12s %10.2f %16.1f\n", "du -sb", td, md / 1024
  printf "%-12s %10.2f %16.1f\n", "gdu -n -p", tg, mg / 1024
  printf "%-12s %10.2f %16.1f\n", "full scan", ts, ms / 1024
  printf "ratios (full scan / tool): time vs du %.2f, time vs gdu %.2f, memory vs du %.2f, memory vs gdu %.2f\n",
    ts / td, ts / tg, ms / md, ms / mg
}'
echo "last scan: $(tail -1 "$dir/scan-output.txt")"
