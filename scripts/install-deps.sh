#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those missing).
set -euo pipefail
packages=(
  build-essential cmake pkg-config git clang-format
  nlohmann-json3-dev libcurl4-openssl-dev libplist-dev libsecret-1-dev libglib2.0-dev
  libgdk-pixbuf-2.0-dev libmimalloc-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libcpp-httplib-dev libgtest-dev libgmock-dev
  chromium xvfb xauth dbus dbus-x11 gnome-keyring libsecret-tools
  fonts-noto-cjk gdu xdg-utils imagemagick xdotool x11-utils
)
missing=()
# Node.js may come from another source than Debian (with npm bundled); only add
# Debian's packages when the commands are absent.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
