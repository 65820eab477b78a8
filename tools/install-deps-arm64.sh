#!/usr/bin/env bash
# Installs what the arm64 cross build and its emulated run need (tools/deps-arm64.txt), adding the
# arm64 architecture to dpkg once; as root, or prints the lines to run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wanted=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  wanted+=("$pkg")
done < "$here/deps-arm64.txt"
# The JACK flavour must match the host's, or the two architectures' packages conflict.
if dpkg-query -W -f='${Status}' libjack-jackd2-dev 2>/dev/null | grep -q "install ok installed"; then
  wanted=("${wanted[@]/#libjack-dev:arm64/libjack-jackd2-dev:arm64}")
fi
has_arch=false
dpkg --print-foreign-architectures | grep -qx arm64 && has_arch=true
missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
$has_arch && [[ ${#missing[@]} -eq 0 ]] && exit 0
if [[ $(id -u) -ne 0 ]]; then
  echo "missing for the arm64 build; run:" >&2
  $has_arch || echo "  sudo dpkg --add-architecture arm64" >&2
  echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
$has_arch || { echo "adding the arm64 architecture"; dpkg --add-architecture arm64; }
echo "installing: ${missing[*]}"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
