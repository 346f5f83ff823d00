#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the format check, the folder
# check (no include cycles between the folders of src/), the whole suite (with the
# page's lint, `npm run lint` in ui/, as ctest's ui_lint), the C++ tests
# under the sanitizers, and a short fuzz pass over the readers of outside input
# (bench/fuzz.sh runs it longer).
#   PELLACOR_JOBS=N   build and test jobs (default: every core)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${PELLACOR_JOBS:-$(nproc)}"
scripts/install-deps.sh
scripts/check-format.sh
python3 scripts/check-folder-cycles.py
scripts/build.sh
(cd build && ctest --output-on-failure -j"$jobs")
scripts/sanitizer-tests.sh
SEED=1 bench/fuzz.sh 3
