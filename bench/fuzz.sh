#!/usr/bin/env bash
# Fuzzes the readers of outside input: URLs, strict JSON, glob patterns, RFC 3339 times,
# du's output and property lists, through the mutation driver in the address and
# undefined-behaviour sanitizer build (and through libFuzzer for the targets a clang can
# build), then the page's event-stream reader with seeded random streams (Vitest).
#
#   bench/fuzz.sh [SECONDS]   seconds per target (default 300); the test command runs 3
#   SEED=N                    the mutation seed (default: random, printed)
#   BUILD=DIR                 the sanitizer build folder (default build-asan)
#   PELLACOR_JOBS=N           build jobs (default: every core)
# A finding ends the script with the sanitizer's report; the input that caused it is
# left in $BUILD/fuzz-findings/ and replays with: $BUILD/fuzz/fuzz_<target> <file>.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-300}"
seed="${SEED:-$RANDOM$RANDOM}"
build="${BUILD:-$repo/build-asan}"
jobs="${PELLACOR_JOBS:-$(nproc)}"
targets=(url_parse json_reader glob rfc3339 du_output plist)

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELLACOR_SANITIZE=address,undefined -DPELLACOR_FUZZ=ON >/dev/null
cmake --build "$build" -j"$jobs" --target "${targets[@]/#/fuzz_}" >/dev/null

findings="$build/fuzz-findings"
mkdir -p "$findings"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:abort_on_error=1}"
dict_flag() { [ -f "$repo/fuzz/dict/$1.dict" ] && echo "-dict=$repo/fuzz/dict/$1.dict" || true; }

echo "fuzz: $seconds s per target, seed $seed"
for t in "${targets[@]}"; do
  echo "== $t (mutation driver, address + undefined)"
  # shellcheck disable=SC2046
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -seed="$seed" -max_len=4096 -timeout=20 \
    $(dict_flag "$t") -artifact_prefix="$findings/$t-" "$repo/fuzz/corpus/$t"
done

# libFuzzer, for the targets a clang can build on its own sources. Debian 12's clang 14
# cannot read g++ 12's <expected>, which the Result type and so most readers use.
declare -A sources=(
  [url_parse]="src/util/url_parse.cpp src/util/text.cpp"
  [json_reader]="src/util/json.cpp src/util/text.cpp"
  [glob]="src/util/glob.cpp src/util/text.cpp"
  [rfc3339]="src/util/rfc3339_instant.cpp src/util/time_text.cpp"
  [du_output]="src/lib/measure_path_size.cpp src/util/app_paths.cpp src/util/text.cpp"
  [plist]="src/platform/libplist_reader.cpp src/platform/plist_reader.cpp"
)
if command -v clang++ >/dev/null; then
  mkdir -p "$build/libfuzzer"
  for t in "${targets[@]}"; do
    out="$build/libfuzzer/fuzz_$t"
    # shellcheck disable=SC2086,SC2046
    if ! (cd "$repo" && clang++ -std=c++2b -O1 -g -fsanitize=fuzzer,address,undefined \
          -fno-sanitize-recover=all -Isrc $(pkg-config --cflags glib-2.0 libplist-2.0) \
          "fuzz/targets/${t}_fuzz.cpp" ${sources[$t]} \
          $(pkg-config --libs glib-2.0 libplist-2.0) -o "$out") >"$out.log" 2>&1; then
      echo "== $t (libFuzzer): skipped, clang cannot build it (see $out.log)"
      continue
    fi
    echo "== $t (libFuzzer, address + undefined)"
    work="$build/libfuzzer/corpus-$t"
    mkdir -p "$work"
    # shellcheck disable=SC2046
    if ! "$out" -max_total_time="$seconds" -seed="$seed" -max_len=4096 -timeout=20 \
         $(dict_flag "$t") -artifact_prefix="$findings/$t-" "$work" "$repo/fuzz/corpus/$t" \
         >"$work.log" 2>&1; then
      tail -n 60 "$work.log"
      exit 1
    fi
    grep -E "^Done" "$work.log" || true
  done
fi

if [ -d "$repo/ui/node_modules" ]; then
  echo "== the page's event-stream reader (Vitest)"
  (cd "$repo/ui" && PELLACOR_FUZZ_SECONDS="$seconds" PELLACOR_FUZZ_SEED="$seed" \
     npx vitest run src/lib/eventStream.fuzz.test.ts)
fi
