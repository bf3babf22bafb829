#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need, only when
# some are missing. Runs as root or through sudo.
set -euo pipefail

packages=(
  cmake ninja-build pkg-config g++ ccache git
  libsdl2-dev libsdl2-image-dev libgl1-mesa-dev libgl1-mesa-dri libegl1 libegl-dev
  libbullet-dev libopenal-dev libvorbis-dev libtbb-dev
  libsqlite3-dev libcurl4-openssl-dev libcpp-httplib-dev
  nlohmann-json3-dev libglm-dev libfmt-dev libspdlog-dev libcli11-dev
  libimgui-dev libstb-dev fonts-dejavu-core fonts-bebas-neue
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdg-utils
  libnotify-dev libnotify-bin dbus-x11
  nginx
  desktop-file-utils appstream dpkg-dev file lintian
  gnuplot-nox
  emscripten tcl chromium python3 python3-fonttools brotli
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
# Several builds may install at once; wait for the package lock instead of failing.
lock=(-o DPkg::Lock::Timeout=900)
"${sudo[@]}" apt-get "${lock[@]}" update -q
"${sudo[@]}" apt-get "${lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
