#!/usr/bin/env bash
# Installs what the build, the tests and the run command need, then fetches
# the npm assets (fonts, icons) into the ignored folder third_party/npm.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

mapfile -t PACKAGES < <(bash "$ROOT/scripts/packages.sh")

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node may come from elsewhere than Debian; only bring Debian's when none is there.
command -v npm >/dev/null || missing+=(nodejs npm)
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update -qq
  # The packaged server must not start a system service on port 3306 here;
  # the project runs private servers of its own.
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

NPM_DIR="$ROOT/third_party/npm"
if [[ ! -f "$NPM_DIR/node_modules/lucide-static/package.json" || \
      ! -d "$NPM_DIR/node_modules/@expo-google-fonts/montserrat" ]]; then
  echo "setup: fetching npm assets"
  mkdir -p "$NPM_DIR"
  (cd "$NPM_DIR" && [[ -f package.json ]] || echo '{"name":"velmora-assets","private":true}' > "$NPM_DIR/package.json")
  (cd "$NPM_DIR" && npm install --silent --no-audit --no-fund lucide-static@1.87.0 @expo-google-fonts/montserrat@0.4.2 >/dev/null)
fi

# Fonts under the names the program registers.
FONT_SRC="$NPM_DIR/node_modules/@expo-google-fonts/montserrat"
mkdir -p "$ROOT/resources/fonts"
for pair in 400Regular:Regular 700Bold:Bold 400Regular_Italic:Italic 700Bold_Italic:BoldItalic; do
  src="$FONT_SRC/${pair%%:*}/Montserrat_${pair%%:*}.ttf"
  dst="$ROOT/resources/fonts/Montserrat-${pair##*:}.ttf"
  if [[ ! -f "$dst" ]]; then cp "$src" "$dst"; fi
done
exit 0
