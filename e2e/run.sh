#!/usr/bin/env bash
# Runs the browser tests against build/pellacor-tarnel-serve (or $PELLACOR_SERVE_BIN).
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -d node_modules/playwright-core ]; then
  npm ci --no-audit --no-fund >/dev/null
fi
exec node --test --test-concurrency=1 tests/
