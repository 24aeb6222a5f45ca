#!/usr/bin/env bash
# The floors of the source tree, checked on the include lines: each folder
# names what it may include. The core never includes Qt.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT/src"

# folder: the include prefixes it may use (besides its own folder).
RULES=(
  "core/base:"
  "core/db:core/base"
  "core/net:core/base"
  "core/documents:core/base core/db/db_value.h"
  "core/repositories:core/base core/db"
  "core/services:core/base core/db core/repositories core/database_manager.h"
  "core/rates:core/base core/net core/database_manager.h"
  "platform:core"
  "ui:core platform"
  "components:core platform ui"
  "modules:core platform ui components"
  "shell:core platform ui components modules"
)

status=0
for rule in "${RULES[@]}"; do
  folder="${rule%%:*}"
  read -r -a allowed <<<"${rule#*:}"
  allowed+=("$folder")
  while IFS=: read -r file line include; do
    ok=0
    for prefix in "${allowed[@]}"; do
      [[ "$include" == "$prefix"/* || "$include" == "$prefix" ]] && ok=1
    done
    if ((!ok)); then
      echo "check_layers: src/$file:$line includes \"$include\", above $folder" >&2
      status=1
    fi
  done < <(grep -rn -E '^#include "[a-z_]+/' "$folder" | sed -E 's/^([^:]+):([0-9]+):#include "([^"]+)".*/\1:\2:\3/')
done
if grep -rn -E '^#include <Q' core >&2; then
  echo "check_layers: the core includes Qt" >&2
  status=1
fi
((status == 0)) && echo "check_layers: every folder includes only what is below it"
exit "$status"
