#!/usr/bin/env bash
# Builds the web page (ui/dist) and both programs into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -f ui/package.json ]; then
  # Installed again when the lock file is newer than the last install.
  (cd ui && { [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund; } && npm run build)
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"${PELLACOR_JOBS:-$(nproc)}"
