#!/usr/bin/env bash
# Runs the browser tests against build/pellacor-tarnel-serve (or $PELLACOR_SERVE_BIN).
set -euo pipefail
cd "$(dirname "$0")"
# Installed again when the lock file is newer than the last install.
if [ ! node_modules/.package-lock.json -nt package-lock.json ]; then
  npm ci --no-audit --no-fund >/dev/null
fi
exec node --test --test-concurrency=1 tests/
