#!/usr/bin/env bash
# The floors of the source tree, checked on the include lines: each folder
# names what it may include. The core never includes Qt; above the core only
# the facade and the records are seen, never a repository; one screen folder
# never includes another (what two screens share lives in components).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT/src"

# folder: the include prefixes it may use (besides its own folder). A folder
# ending in /* stands for each folder inside it, each a floor of its own.
RULES=(
  "core/base:"
  "core/db:core/base"
  "core/records:core/base core/db/db_value.h"
  "core/net:core/base"
  "core/documents:core/base core/db/db_value.h core/records"
  "core/repositories:core/base core/db core/records"
  "core/services:core/base core/db core/records core/repositories core/database_manager.h"
  "core/rates:core/base core/net core/database_manager.h"
  "platform:core"
  "ui:core platform"
  "components:core platform ui"
  "modules/*:core platform ui components"
  "shell:core platform ui components modules"
)

status=0
check_folder() {
  local folder="$1"
  shift
  local allowed=("$@" "$folder")
  local file line include ok prefix
  while IFS=: read -r file line include; do
    ok=0
    for prefix in "${allowed[@]}"; do
      [[ "$include" == "$prefix"/* || "$include" == "$prefix" ]] && ok=1
    done
    if ((!ok)); then
      echo "check_layers: src/$file:$line includes \"$include\", not below $folder" >&2
      status=1
    fi
  done < <(grep -rn -E '^#include "[a-z_]+/' "$folder" | sed -E 's/^([^:]+):([0-9]+):#include "([^"]+)".*/\1:\2:\3/')
}
for rule in "${RULES[@]}"; do
  read -r -a allowed <<<"${rule#*:}"
  for folder in ${rule%%:*}; do
    [[ -d "$folder" ]] && check_folder "${folder%/}" "${allowed[@]}"
  done
done
above_core="$(find . -mindepth 1 -maxdepth 1 -type d ! -name core -printf '%P\n' |
  xargs grep -rn -E '^#include "core/repositories/' || true)"
if [[ -n "$above_core" ]]; then
  sed -E 's#^([^:]+:[0-9]+):.*#check_layers: src/\1 includes a repository above the core (its records are in core/records)#' <<<"$above_core" >&2
  status=1
fi
if grep -rn -E '^#include <Q' core >&2; then
  echo "check_layers: the core includes Qt" >&2
  status=1
fi
((status == 0)) && echo "check_layers: every folder includes only what is below it"
exit "$status"
