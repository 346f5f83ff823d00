#!/usr/bin/env bash
# Installs what is missing, builds, and starts Pellacor Tarnel: the window when a
# display is present, otherwise the browser server, which prints the address to open
# (extra arguments, such as --port 8080, go to the server).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/pellacor-tarnel
fi
echo "No display: starting the browser server. Open the address below in a browser." >&2
exec build/pellacor-tarnel-serve "$@"
