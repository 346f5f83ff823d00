#!/usr/bin/env bash
# Fails when a C++ file differs from its clang-format form (.clang-format). On a branch,
# the files changed since it left main (committed or not, new ones too); on main, or where there is
# no main, every tracked file.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "missing clang-format (scripts/install-deps.sh)" >&2; exit 2; }
patterns=('*.cpp' '*.hpp' '*.h')
files=()
if git rev-parse -q --verify main >/dev/null &&
   [ "$(git rev-parse HEAD)" != "$(git rev-parse main)" ]; then
  base="$(git merge-base HEAD main)"
  mapfile -t files < <(git diff --name-only --diff-filter=ACMR "$base" -- "${patterns[@]}"
                       git ls-files --others --exclude-standard -- "${patterns[@]}")
  what="C++ files changed since $(git rev-parse --short "$base")"
else
  mapfile -t files < <(git ls-files -- "${patterns[@]}")
  what="tracked C++ files"
fi
if ((${#files[@]} == 0)); then
  echo "format check: no $what"
  exit 0
fi
if ! clang-format --dry-run -Werror "${files[@]}"; then
  echo "format check: run clang-format -i on the files above" >&2
  exit 1
fi
echo "format check: ${#files[@]} $what are formatted"
