#!/usr/bin/env bash
# Speed benchmark: generates a macOS-like home of about 300,000 files (once), then
# measures on that tree, in one run, every speed figure the project tracks, as ratios:
#   - full scan / `gdu -n -p` and / `du -sb`, warm cache (whole-process wall time)
#   - full scan / `gdu -n -p` with the page cache dropped before each run (when this
#     machine lets us write /proc/sys/vm/drop_caches; else it says so)
#   - full scan / a bare 16-thread walk of the same tree (bench/bare_walk.cpp)
#   - one-click plan (plan_deep_clean) / full scan on the same home
#   - peak resident memory of the full scan / gdu
#   - the server's resident memory over SCANS scans of the home (bench/serve_memory.py)
#   - first contentful paint of the page in Debian's Chromium (e2e/page_load_bench.js)
# Runs are paired (each round runs every tool once, in turn) and medians are reported;
# the machine is shared, so single runs mean little.
#
#   bench/scan_bench.sh [DIR]      DIR defaults to ${TMPDIR:-/tmp}/pellacor-scan-bench
#   RUNS=N                         rounds (default 5)
#   SCANS=N                        scans for the server's memory (default 20)
#   BASE=BUILD_DIR                 an earlier build (same targets built) measured in the
#                                  same rounds, for before/after figures; its results
#                                  must be the same as this build's
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-${TMPDIR:-/tmp}/pellacor-scan-bench}"
runs="${RUNS:-5}"
scans="${SCANS:-20}"
build="$repo/build"
base="${BASE:-}"

for tool in /usr/bin/time du gdu python3 node /usr/bin/chromium; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)" >&2; exit 2; }
done

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target pellacor-scan-bench pellacor-bare-walk pellacor-tarnel-serve \
  -j"$(( $(nproc) < 6 ? $(nproc) : 6 ))" >/dev/null
python3 "$repo/bench/make_home.py" "$dir"
[ -d "$repo/e2e/node_modules/playwright-core" ] || (cd "$repo/e2e" && npm ci --no-audit --no-fund >/dev/null)

home="$dir/home"
system_root="$dir/system"   # the fixed system locations resolve here (empty)
mkdir -p "$system_root" "$dir/out"
data="$home/Library/Application Support/com.varlo.pellacor"
# HOME and every XDG folder inside the bench home: the caller's would send the scan to
# the real user's Trash and data.
home_env=(HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"
          XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state")
files=$(find "$home" -mindepth 1 | wc -l)
builds=(new)
declare -A bin_dir=([new]="$build")
if [ -n "$base" ]; then builds+=(base); bin_dir[base]="$base"; fi

cold_ok=0
if (sync && echo 3 >/proc/sys/vm/drop_caches) 2>/dev/null; then cold_ok=1; fi
drop_caches() { sync; echo 3 >/proc/sys/vm/drop_caches; }

timing="$dir/time.txt"
# Runs one tool under /usr/bin/time; prints "seconds peak_kib".
measure() {
  local what="$1" which="${2:-new}"
  case "$what" in
    du) /usr/bin/time -f "%e %M" -o "$timing" du -sb "$home" >/dev/null ;;
    gdu) /usr/bin/time -f "%e %M" -o "$timing" gdu -n -p "$home" >/dev/null ;;
    walk) /usr/bin/time -f "%e %M" -o "$timing" "$build/bench/pellacor-bare-walk" "$home" 16 >/dev/null ;;
    scan|plan)
      local args=(--system-root "$system_root")
      [ "$what" = plan ] && args+=(--plan --plan-out "$dir/out/plan-$which.json")
      /usr/bin/time -f "%e %M" -o "$timing" env "${home_env[@]}" \
        "${bin_dir[$which]}/bench/pellacor-scan-bench" "${args[@]}" >"$dir/out/$what-$which.txt"
      [ "$what" = scan ] && cp "$data/last-scan.json" "$dir/out/last-scan-$which.json"
      # The run's own files (results, logs) would change the tree for the next run.
      rm -rf "$data"
      ;;
  esac
  tail -1 "$timing"
}

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

declare -A times mems ratios
record() {  # record KEY SECONDS KIB
  times[$1]+="$2"$'\n'
  mems[$1]+="$3"$'\n'
}
med_t() { printf '%s' "${times[$1]}" | median; }
med_m() { printf '%s' "${mems[$1]}" | median; }
# The median of the per-round ratios of two keys' times.
paired() {
  paste <(printf '%s' "${times[$1]}") <(printf '%s' "${times[$2]}") |
    awk '{print $1 / $2}' | median | awk '{printf "%.2f", $1}'
}

# Warm the caches once with every tool.
for tool in du gdu walk; do measure "$tool" >/dev/null; done
for b in "${builds[@]}"; do measure scan "$b" >/dev/null; measure plan "$b" >/dev/null; done

# The same tree gives the same results, run after run and build after build.
same="$repo/bench/same_result.py"
cp "$dir/out/last-scan-new.json" "$dir/out/last-scan-reference.json"
cp "$dir/out/plan-new.json" "$dir/out/plan-reference.json"

for _ in $(seq "$runs"); do
  for tool in du gdu walk; do read -r t m < <(measure "$tool"); record "$tool" "$t" "$m"; done
  for b in "${builds[@]}"; do
    read -r t m < <(measure scan "$b"); record "scan-$b" "$t" "$m"
    python3 "$same" "$dir/out/last-scan-reference.json" "$dir/out/last-scan-$b.json" >/dev/null ||
      { echo "scan result of $b differs:" >&2; python3 "$same" "$dir/out/last-scan-reference.json" "$dir/out/last-scan-$b.json" >&2; exit 1; }
    read -r t m < <(measure plan "$b"); record "plan-$b" "$t" "$m"
    python3 "$same" "$dir/out/plan-reference.json" "$dir/out/plan-$b.json" >/dev/null ||
      { echo "plan of $b differs:" >&2; python3 "$same" "$dir/out/plan-reference.json" "$dir/out/plan-$b.json" >&2; exit 1; }
  done
done

if [ "$cold_ok" = 1 ]; then
  for _ in $(seq "$runs"); do
    drop_caches; read -r t m < <(measure gdu); record gdu-cold "$t" "$m"
    for b in "${builds[@]}"; do
      drop_caches; read -r t m < <(measure scan "$b"); record "scan-cold-$b" "$t" "$m"
    done
  done
fi

# The server's memory over repeated scans, and the size of one held result.
declare -A rss2 rssn
for b in "${builds[@]}"; do
  python3 "$repo/bench/serve_memory.py" "${bin_dir[$b]}/pellacor-tarnel-serve" "$home" \
    "$system_root" "$scans" >"$dir/out/rss-$b.txt"
  cp "$data/last-scan.json" "$dir/out/held-$b.json"
  rm -rf "$data"
  rss2[$b]=$(sed -n 2p "$dir/out/rss-$b.txt")
  rssn[$b]=$(tail -1 "$dir/out/rss-$b.txt")
done
held_kib=$(( $(stat -c %s "$dir/out/held-new.json") / 1024 ))

# First contentful paint, fresh profile and reload, loads alternating between builds.
page_bins=()
for b in "${builds[@]}"; do page_bins+=("${bin_dir[$b]}/pellacor-tarnel-serve"); done
node "$repo/e2e/page_load_bench.js" "$runs" "${page_bins[@]}" >"$dir/out/page.txt"
declare -A fcp fcp_reload
i=0
for b in "${builds[@]}"; do
  i=$((i + 1))
  read -r _ _ f _ r < <(sed -n "${i}p" "$dir/out/page.txt")
  fcp[$b]=$f
  fcp_reload[$b]=$r
done

echo "tree: $home ($files entries), $(nproc) cores, $runs paired rounds, medians; shared machine"
echo "results: last-scan.json and the one-click plan identical in every run (ids, times and duration aside)"
printf '%-12s %10s %16s\n' "" "wall (s)" "peak RSS (MiB)"
for key in du gdu walk "${builds[@]/#/scan-}" "${builds[@]/#/plan-}"; do
  awk -v k="$key" -v t="$(med_t "$key")" -v m="$(med_m "$key")" \
    'BEGIN {printf "%-12s %10.2f %16.1f\n", k, t, m / 1024}'
done
echo
printf '%-58s' "figure"; for b in "${builds[@]}"; do printf '%10s' "$b"; done; echo
row() {  # row LABEL then one value per build
  printf '%-58s' "$1"; shift
  for v in "$@"; do printf '%10s' "$v"; done; echo
}
vals=(); for b in "${builds[@]}"; do vals+=("$(paired "scan-$b" gdu)"); done
row "full scan / gdu -n -p, warm (x)" "${vals[@]}"
vals=(); for b in "${builds[@]}"; do vals+=("$(paired "scan-$b" du)"); done
row "full scan / du -sb, warm (x)" "${vals[@]}"
if [ "$cold_ok" = 1 ]; then
  vals=(); for b in "${builds[@]}"; do vals+=("$(paired "scan-cold-$b" gdu-cold)"); done
  row "full scan / gdu -n -p, cold (x)" "${vals[@]}"
else
  row "full scan / gdu -n -p, cold: page cache cannot be dropped here (no write access to /proc/sys/vm/drop_caches)"
fi
vals=(); for b in "${builds[@]}"; do vals+=("$(paired "scan-$b" walk)"); done
row "full scan / bare 16-thread walk (x)" "${vals[@]}"
vals=(); for b in "${builds[@]}"; do vals+=("$(paired "plan-$b" "scan-$b")"); done
row "plan_deep_clean / full scan (x)" "${vals[@]}"
vals=(); for b in "${builds[@]}"; do vals+=("$(ratio "$(med_m "scan-$b")" "$(med_m gdu)")"); done
row "peak memory, full scan / gdu (x)" "${vals[@]}"
vals=(); for b in "${builds[@]}"; do vals+=("${fcp[$b]}"); done
row "first contentful paint, fresh profile (ms)" "${vals[@]}"
vals=(); for b in "${builds[@]}"; do vals+=("${fcp_reload[$b]}"); done
row "first contentful paint, reload (ms)" "${vals[@]}"
vals=(); for b in "${builds[@]}"; do vals+=("$(( rss2[$b] / 1024 ))"); done
row "server RSS after scan 2 (MiB)" "${vals[@]}"
vals=(); for b in "${builds[@]}"; do vals+=("$(( rssn[$b] / 1024 ))"); done
row "server RSS after scan $scans (MiB)" "${vals[@]}"
vals=(); for b in "${builds[@]}"; do vals+=("$(ratio "${rssn[$b]}" "${rss2[$b]}")"); done
row "server RSS, scan $scans / scan 2 (x)" "${vals[@]}"
vals=(); for b in "${builds[@]}"; do
  vals+=("$(awk -v a="${rss2[$b]}" -v n="${rssn[$b]}" -v s="$scans" -v h="$held_kib" \
    'BEGIN {printf "%.2f", (n - (s - 2) * h) / a}')")
done
row "  same, less $((scans - 2)) more held results of ${held_kib} KiB (x)" "${vals[@]}"
