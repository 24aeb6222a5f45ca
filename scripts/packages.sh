#!/usr/bin/env bash
# Prints the set-up's Debian packages, one a line (from packages.txt, or the
# list file given as the first argument).
set -euo pipefail
LIST="${1:-$(dirname "${BASH_SOURCE[0]}")/packages.txt}"
sed -e 's/#.*//' "$LIST" | tr -s ' \t' '\n\n' | sed '/^$/d'
