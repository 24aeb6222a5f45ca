#!/usr/bin/env bash
# Fails naming every C++ file of the tree that clang-format (the repo's
# .clang-format) would change. `bash scripts/check_format.sh --fix` formats them.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
mapfile -t files < <(git ls-files -co --exclude-standard -- 'src/*.cpp' 'src/*.h' \
  'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h')
if [[ "${1:-}" == "--fix" ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
mapfile -t drifted < <(clang-format --dry-run "${files[@]}" 2>&1 |
  sed -n -E 's/^([^:]+):[0-9]+:[0-9]+: (warning|error):.*/\1/p' | sort -u)
if ((${#drifted[@]})); then
  printf 'check_format: not formatted: %s\n' "${drifted[@]}" >&2
  echo "check_format: run bash scripts/check_format.sh --fix" >&2
  exit 1
fi
echo "check_format: ${#files[@]} files formatted"
