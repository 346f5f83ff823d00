#!/usr/bin/env bash
# The folder check on small trees: a cycle between top-level folders and one between
# command groups fail with the cycle named; includes one way only, a file directly in
# src/ and an include of a file outside src/ pass.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-folder-cycles.py"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# write FILE [INCLUDED...]: a file below the tree holding one include line per name.
write() {
  mkdir -p "$(dirname "$tree/$1")"
  : >"$tree/$1"
  for name in "${@:2}"; do printf '#include "%s"\n' "$name" >>"$tree/$1"; done
}

# One way only: util below lib below scanner; commands/scan over commands/ai.
write src/util/text.hpp
write src/lib/prefs.hpp util/text.hpp generated/embedded_ui.hpp
write src/scanner/scan.cpp lib/prefs.hpp util/text.hpp
write src/commands/ai/worker.hpp lib/prefs.hpp
write src/commands/scan/job.cpp commands/ai/worker.hpp
write src/main.cpp scanner/scan.cpp
python3 "$check" --src "$tree/src" >/dev/null 2>&1 || fail "a tree without cycles was refused"

# lib reaching back up into the scanner closes a cycle through two folders.
write src/lib/exclusions.cpp scanner/scan.cpp
if out=$(python3 "$check" --src "$tree/src" 2>&1); then fail "lib <-> scanner passed"; fi
grep -q '^folder cycle: lib -> scanner -> lib$' <<<"$out" || fail "cycle not named: $out"
grep -q 'lib/exclusions.cpp -> scanner/scan.cpp' <<<"$out" || fail "file not named: $out"
rm "$tree/src/lib/exclusions.cpp"

# Command groups are folders of their own.
write src/commands/ai/uses_scan.cpp commands/scan/job.cpp
if out=$(python3 "$check" --src "$tree/src" 2>&1); then fail "commands/ai <-> commands/scan passed"; fi
grep -q '^folder cycle: commands/ai -> commands/scan -> commands/ai$' <<<"$out" ||
  fail "command cycle not named: $out"
echo "folder check: all cases behave"
