#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build ccache pkg-config lld python3
  clang-14 libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpcre2-dev libbz2-dev libwavpack-dev
  libsqlite3-dev libexpat1-dev libicu-dev libssl-dev libxml2-dev libpugixml-dev liblua5.4-dev tzdata
  libfreetype-dev libharfbuzz-dev libpng-dev libjpeg62-turbo-dev libgif-dev fonts-dejavu-core
  libsdl2-dev libxcb1-dev xvfb xdotool xclip x11-utils openbox
  firebird3.0-server libfbclient2 firebird-dev
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# A mirror that does not answer for a moment fails the whole run; the update and the install are
# tried once more after a pause before the failure stands (apt-get's own messages say why).
install() {
  $SUDO apt-get update -qq && $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
if ! install; then
  echo "deps: installing failed; trying once more in 20 s" >&2
  sleep 20
  install
fi
