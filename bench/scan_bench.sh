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
#   - the index walk alone at 1, 4, 8 and 16 CPUs (taskset), beside the bare walk
# Runs are paired (each round runs every tool once, in turn) and medians are reported;
# the machine is shared, so single runs mean little. Beside every figure stands the
# share of the CPUs that other processes kept busy while it was taken (from /proc/stat,
# less the measured tool's own CPU time); a figure taken while that was above 10 % is
# marked "busy", and ratios are also given over the quiet rounds alone when there are.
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

for tool in /usr/bin/time du gdu python3 node /usr/bin/chromium taskset; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)" >&2; exit 2; }
done

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target pellacor-scan-bench pellacor-index-bench pellacor-bare-walk \
  pellacor-tarnel-serve \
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
hz=$(getconf CLK_TCK)
cores=$(nproc)
quiet_limit=10  # per cent of the CPUs kept busy by other processes
# Busy and total ticks of all CPUs, or of the first N when N is given (/proc/stat).
cpu_ticks() {
  awk -v n="${1:-0}" '
    n == 0 && $1 == "cpu" {print $2+$3+$4+$7+$8+$9, $2+$3+$4+$5+$6+$7+$8+$9; exit}
    n > 0 && $1 ~ /^cpu[0-9]+$/ && substr($1, 4) + 0 < n {b += $2+$3+$4+$7+$8+$9; t += $2+$3+$4+$5+$6+$7+$8+$9}
    END {if (n > 0) print b, t}' /proc/stat
}
# Runs "$@" under /usr/bin/time with its output in OUT, on the first CPUS CPUs when
# CPUS > 0; prints "seconds peak_kib load", load being the per cent of those CPUs' time
# that other processes used meanwhile.
run_timed() {  # run_timed OUT CPUS command...
  local out="$1" cpus="$2" b0 t0 b1 t1 s0 s1 user sys kib pin=()
  shift 2
  [ "$cpus" -gt 0 ] && pin=(taskset -c "0-$((cpus - 1))")
  read -r b0 t0 < <(cpu_ticks "$cpus")
  s0=$(date +%s%N)
  "${pin[@]}" /usr/bin/time -f "%U %S %M" -o "$timing" "$@" >"$out"
  s1=$(date +%s%N)
  read -r b1 t1 < <(cpu_ticks "$cpus")
  read -r user sys kib < <(tail -1 "$timing")
  awk -v s0="$s0" -v s1="$s1" -v kib="$kib" -v b0="$b0" -v t0="$t0" -v b1="$b1" -v t1="$t1" \
    -v own="$(awk -v u="$user" -v s="$sys" 'BEGIN {print u + s}')" -v hz="$hz" 'BEGIN {
      others = (b1 - b0) - own * hz; if (others < 0) others = 0
      printf "%.4f %d %.1f\n", (s1 - s0) / 1e9, kib, (t1 > t0 ? 100 * others / (t1 - t0) : 0)}'
}
# Runs one tool; prints "seconds peak_kib load".
measure() {
  local what="$1" which="${2:-new}"
  case "$what" in
    du) run_timed /dev/null 0 du -sb "$home" ;;
    gdu) run_timed /dev/null 0 gdu -n -p "$home" ;;
    walk) run_timed /dev/null 0 "$build/bench/pellacor-bare-walk" "$home" 16 ;;
    scan|plan)
      local args=(--system-root "$system_root")
      [ "$what" = plan ] && args+=(--plan --plan-out "$dir/out/plan-$which.json")
      run_timed "$dir/out/$what-$which.txt" 0 env "${home_env[@]}" \
        "${bin_dir[$which]}/bench/pellacor-scan-bench" "${args[@]}"
      [ "$what" = scan ] && cp "$data/last-scan.json" "$dir/out/last-scan-$which.json"
      # The run's own files (results, logs) would change the tree for the next run.
      rm -rf "$data"
      ;;
  esac
}

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

declare -A times mems loads
record() {  # record KEY SECONDS KIB LOAD
  times[$1]+="$2"$'\n'
  mems[$1]+="$3"$'\n'
  loads[$1]+="$4"$'\n'
}
med_t() { printf '%s' "${times[$1]}" | median; }
med_m() { printf '%s' "${mems[$1]}" | median; }
med_l() { printf '%s' "${loads[$1]}" | median; }
# Per-round ratios of two keys' times, a round's load being the higher of its two runs'.
# Prints "ratio load quiet_ratio quiet_rounds rounds": medians over all rounds, then the
# median ratio over the rounds whose load stayed within the quiet limit ("-": none).
pair_stats() {
  paste <(printf '%s' "${times[$1]}") <(printf '%s' "${times[$2]}") \
    <(printf '%s' "${loads[$1]}") <(printf '%s' "${loads[$2]}") |
    awk -v limit="$quiet_limit" '
      function med(a, n,   i, j, t) {
        for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
      }
      { r[NR] = $1 / $2; l[NR] = $3 > $4 ? $3 : $4; if (l[NR] <= limit) q[++nq] = $1 / $2 }
      END { printf "%.2f %.0f %s %d %d\n", med(r, NR), med(l, NR), nq ? sprintf("%.2f", med(q, nq)) : "-", nq, NR }'
}
load_tag() { awk -v l="$1" -v limit="$quiet_limit" 'BEGIN {printf "%3.0f %% %s", l, (l > limit ? "busy" : "quiet")}'; }

# Warm the caches once with every tool.
for tool in du gdu walk; do measure "$tool" >/dev/null; done
for b in "${builds[@]}"; do measure scan "$b" >/dev/null; measure plan "$b" >/dev/null; done

# The same tree gives the same results, run after run and build after build.
same="$repo/bench/same_result.py"
cp "$dir/out/last-scan-new.json" "$dir/out/last-scan-reference.json"
cp "$dir/out/plan-new.json" "$dir/out/plan-reference.json"

for _ in $(seq "$runs"); do
  for tool in du gdu walk; do read -r t m l < <(measure "$tool"); record "$tool" "$t" "$m" "$l"; done
  for b in "${builds[@]}"; do
    read -r t m l < <(measure scan "$b"); record "scan-$b" "$t" "$m" "$l"
    python3 "$same" "$dir/out/last-scan-reference.json" "$dir/out/last-scan-$b.json" >/dev/null ||
      { echo "scan result of $b differs:" >&2; python3 "$same" "$dir/out/last-scan-reference.json" "$dir/out/last-scan-$b.json" >&2; exit 1; }
    read -r t m l < <(measure plan "$b"); record "plan-$b" "$t" "$m" "$l"
    python3 "$same" "$dir/out/plan-reference.json" "$dir/out/plan-$b.json" >/dev/null ||
      { echo "plan of $b differs:" >&2; python3 "$same" "$dir/out/plan-reference.json" "$dir/out/plan-$b.json" >&2; exit 1; }
  done
done

if [ "$cold_ok" = 1 ]; then
  for _ in $(seq "$runs"); do
    drop_caches; read -r t m l < <(measure gdu); record gdu-cold "$t" "$m" "$l"
    for b in "${builds[@]}"; do
      drop_caches; read -r t m l < <(measure scan "$b"); record "scan-cold-$b" "$t" "$m" "$l"
    done
  done
fi

# The index walk alone and the bare walk, pinned to the first N CPUs, in paired rounds.
scale_cpus=()
for n in 1 4 8 16; do [ "$n" -le "$cores" ] && scale_cpus+=("$n"); done
index_builds=()
for b in "${builds[@]}"; do
  [ -x "${bin_dir[$b]}/bench/pellacor-index-bench" ] && index_builds+=("$b")
done
for _ in $(seq "$runs"); do
  for n in "${scale_cpus[@]}"; do
    for b in "${index_builds[@]}"; do
      read -r _ _ l < <(run_timed "$dir/out/index-$b.txt" "$n" env "${home_env[@]}" \
        "${bin_dir[$b]}/bench/pellacor-index-bench" --system-root "$system_root")
      record "index-$b-$n" "$(awk '{print $1 / 1000}' "$dir/out/index-$b.txt")" 0 "$l"
    done
    read -r _ _ l < <(run_timed "$dir/out/bare.txt" "$n" "$build/bench/pellacor-bare-walk" "$home" 16)
    record "bare-$n" "$(awk '{print $(NF - 1) / 1000}' "$dir/out/bare.txt")" 0 "$l"
  done
done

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

echo "tree: $home ($files entries), $cores cores, $runs paired rounds, medians; shared machine"
echo "results: last-scan.json and the one-click plan identical in every run (ids, times and duration aside)"
echo "others' CPU: the share of the CPUs other processes kept busy during a run; over ${quiet_limit} % is \"busy\""
printf '%-14s %10s %16s %14s\n' "" "wall (s)" "peak RSS (MiB)" "others' CPU"
for key in du gdu walk "${builds[@]/#/scan-}" "${builds[@]/#/plan-}"; do
  awk -v k="$key" -v t="$(med_t "$key")" -v m="$(med_m "$key")" -v l="$(load_tag "$(med_l "$key")")" \
    'BEGIN {printf "%-14s %10.3f %16.1f %14s\n", k, t, m / 1024, l}'
done
echo
printf '%-52s' "figure"; for b in "${builds[@]}"; do printf '%10s' "$b"; done; printf '%14s\n' "others' CPU"
row() {  # row LABEL then one value per build
  printf '%-52s' "$1"; shift
  for v in "$@"; do printf '%10s' "$v"; done; echo
}
# A ratio of two keys' times per build ("@" in a key stands for the build), the load
# beside it, and the same ratio over the quiet rounds alone.
ratio_row() {  # ratio_row LABEL KEY_A KEY_B
  local label="$1" vals=() quiet=() worst=0 r l q nq n any=0
  for b in "${builds[@]}"; do
    read -r r l q nq n < <(pair_stats "${2//@/$b}" "${3//@/$b}")
    vals+=("$r")
    quiet+=("$q")
    [ "$nq" -gt 0 ] && any=1
    [ "$l" -gt "$worst" ] && worst=$l
  done
  printf '%-52s' "$label"
  for v in "${vals[@]}"; do printf '%10s' "$v"; done
  printf '%14s\n' "$(load_tag "$worst")"
  if [ "$any" = 1 ]; then row "  quiet rounds only ($nq of $n)" "${quiet[@]}"; fi
}
ratio_row "full scan / gdu -n -p, warm (x)" scan-@ gdu
ratio_row "full scan / du -sb, warm (x)" scan-@ du
if [ "$cold_ok" = 1 ]; then
  ratio_row "full scan / gdu -n -p, cold (x)" scan-cold-@ gdu-cold
else
  row "full scan / gdu -n -p, cold: page cache cannot be dropped here (no write access to /proc/sys/vm/drop_caches)"
fi
ratio_row "full scan / bare 16-thread walk (x)" scan-@ walk
ratio_row "plan_deep_clean / full scan (x)" plan-@ scan-@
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

echo
echo "scaling: the index walk alone (bench/pellacor-index-bench, the scan's roots and threads)"
echo "and the bare 16-thread walk, pinned with taskset to the first N CPUs; ms, medians;"
echo "others' CPU on those CPUs"
printf '%-6s' "CPUs"
for b in "${index_builds[@]}"; do printf '%14s' "index $b"; done
printf '%12s' "bare walk"
for b in "${index_builds[@]}"; do printf '%16s' "index/bare $b"; done
printf '%14s\n' "others' CPU"
for n in "${scale_cpus[@]}"; do
  worst=0
  printf '%-6s' "$n"
  for b in "${index_builds[@]}"; do
    printf '%14s' "$(awk -v t="$(med_t "index-$b-$n")" 'BEGIN {printf "%.0f", t * 1000}')"
    worst=$(awk -v a="$worst" -v b="$(med_l "index-$b-$n")" 'BEGIN {print (b > a ? b : a)}')
  done
  printf '%12s' "$(awk -v t="$(med_t "bare-$n")" 'BEGIN {printf "%.0f", t * 1000}')"
  worst=$(awk -v a="$worst" -v b="$(med_l "bare-$n")" 'BEGIN {print (b > a ? b : a)}')
  for b in "${index_builds[@]}"; do
    read -r r _ < <(pair_stats "index-$b-$n" "bare-$n")
    printf '%16s' "$r"
  done
  printf '%14s\n' "$(load_tag "$worst")"
done
if [[ " ${scale_cpus[*]} " == *" 16 "* && " ${scale_cpus[*]} " == *" 4 "* ]]; then
  for b in "${index_builds[@]}"; do
    read -r r l q nq n < <(pair_stats "index-$b-16" "index-$b-4")
    printf '%-52s%10s%14s\n' "index walk at 16 CPUs / at 4 CPUs, $b (x)" "$r" "$(load_tag "$l")"
    if [ "$nq" -gt 0 ]; then printf '%-52s%10s\n' "  quiet rounds only ($nq of $n)" "$q"; fi
  done
fi
