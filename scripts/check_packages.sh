#!/usr/bin/env bash
# Proves the set-up's package list is complete: configures into a scratch
# folder, maps every file CMake found (and every program the scripts run) to
# its Debian package, and fails naming any package that is neither in the list
# nor one of its hard dependencies. It judges the list, not what happens to be
# installed, so a machine with extra packages passes only if the list would
# bring everything on a new one.
#   bash scripts/check_packages.sh [LIST_FILE]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LIST="${1:-$ROOT/scripts/packages.txt}"
# Programs the test, run and screenshot commands start.
PROGRAMS=(mariadbd mariadb-install-db mariadb-admin mariadb mysqldump
  dbus-run-session gnome-keyring-daemon pdftotext unzip clang-format cmake ninja
  cupsd lp lpadmin lpstat
  ip nft vde_switch wirefilter rsync wsrep_sst_rsync)
# Files the program loads at run time that no configure looks for.
RUNTIME_FILES=(/usr/share/qt6/translations/qtbase_es.qm /usr/lib/galera/libgalera_smm.so)

SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/velmora-pkgcheck.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT

# A developer's compiler launcher is not something the project needs.
if ! env -u CMAKE_CXX_COMPILER_LAUNCHER cmake -S "$ROOT" -B "$SCRATCH/build" -G Ninja >"$SCRATCH/configure.log" 2>&1; then
  tail -n 30 "$SCRATCH/configure.log" >&2
  echo "check_packages: the configure failed; a package of the set-up is missing" >&2
  exit 1
fi

# Files named in the cache: config folders stand for their *Config.cmake files.
found_files() {
  grep -v '^CMAKE_INSTALL_' "$SCRATCH/build/CMakeCache.txt" | sed -n -E 's/^[A-Za-z0-9_.+-]+:(PATH|FILEPATH)=(\/.*)$/\2/p' |
    sort -u | while read -r path; do
      [[ -e "$path" ]] || continue
      if [[ -d "$path" ]]; then
        local name config=""
        name="$(basename "$path")"
        for candidate in "$path/${name}Config.cmake" "$path/${name,,}-config.cmake"; do
          [[ -f "$candidate" ]] && config="$candidate"
        done
        echo "${config:-$path}"
      else
        echo "$path"
      fi
    done
  for program in "${PROGRAMS[@]}"; do
    command -v "$program" || echo "missing:$program"
  done
  for file in "${RUNTIME_FILES[@]}"; do
    [[ -e "$file" ]] && echo "$file" || echo "missing:$file"
  done
}

# Owners of a path, trying the resolved path and the merged-/usr twin too.
owners() {
  local path="$1" real
  real="$(readlink -f "$path")"
  for candidate in "$path" "$real" "${real#/usr}" "/usr$real"; do
    dpkg -S "$candidate" 2>/dev/null | sed -E 's/: \/.*$//' | tr ',' '\n' |
      sed -E 's/^ +//; s/:[a-z0-9]+$//' && return 0
  done
  return 1
}

mapfile -t listed < <(bash "$ROOT/scripts/packages.sh" "$LIST")
apt-cache show "${listed[0]}" >/dev/null 2>&1 || apt-get update -qq
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances "${listed[@]}" 2>/dev/null |
  grep -v '^ ' | tr -d '<>' | sed -E 's/:[a-z0-9]+$//' | sort -u >"$SCRATCH/closure"

status=0
checked=0
while read -r path; do
  if [[ "$path" == missing:* ]]; then
    echo "check_packages: ${path#missing:} not found (is its package in the list?)" >&2
    status=1
    continue
  fi
  checked=$((checked + 1))
  if ! pkgs="$(owners "$path")"; then
    echo "check_packages: note: $path belongs to no Debian package" >&2
    continue
  fi
  if ! grep -qxF -f <(echo "$pkgs") "$SCRATCH/closure"; then
    echo "check_packages: $path comes from $(echo "$pkgs" | paste -sd' ') which $(basename "$LIST") does not bring" >&2
    status=1
  fi
done < <(found_files)
((status == 0)) && echo "check_packages: $checked files and programs all come from the list"
exit "$status"
