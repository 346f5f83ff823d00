#!/usr/bin/env bash
# The C++ tests under the sanitizers, each build in a folder of its own with warnings as
# errors: every GoogleTest test under address + undefined behaviour (build-asan), and the
# threaded parts (parallel walk, scan index, categories built beside it, the finished
# scan's files written side by side, blocking pool, event hub, serial executor, the
# one-click plan's folder sizes) under the thread sanitizer (build-tsan). The page's tests, the browser tests and the window's smoke
# test run only in the plain build.
#   PELLACOR_JOBS=N   build and test jobs (default: every core)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${PELLACOR_JOBS:-$(nproc)}"

configure() {
  cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLACOR_SANITIZE="$2" "${@:3}" >/dev/null
}

echo "== address + undefined behaviour (build-asan)"
configure build-asan address,undefined -DPELLACOR_FUZZ=ON
cmake --build build-asan -j"$jobs" --target pellacor_tests
(cd build-asan &&
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1" \
  ctest --output-on-failure -j"$jobs" -E '^(ui_unit|e2e|window_smoke_test)$')

echo "== thread (build-tsan)"
configure build-tsan thread
cmake --build build-tsan -j"$jobs" --target pellacor_thread_tests
(cd build-tsan &&
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
  ctest --output-on-failure -j"$jobs" -R '^threads\.')
