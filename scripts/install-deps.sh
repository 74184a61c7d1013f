#!/bin/sh
# Installs the Debian 12 packages the program, its tests and its tools need.
set -e
PACKAGES="cmake g++ ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev qt6-qpa-plugins
  clang libclang-rt-dev
  xvfb xauth openbox xdotool wmctrl x11-utils x11-xserver-utils imagemagick dbus dbus-x11 at-spi2-core python3 python3-pyatspi orca
  cups cups-client cups-bsd poppler-utils dunst libnotify-bin desktop-file-utils trayer
  syncthing
  mtools dosfstools fusefat fuseiso fuse3 genisoimage file binutils
  fonts-dejavu-core fonts-liberation locales
  qt6-l10n-tools qt6-translations-l10n
  qt6-svg-dev libxi-dev dpkg-dev lintian appstream libglib2.0-bin
  libenchant-2-dev aspell-en aspell-de hunspell-en-us hunspell-de-de
  libgit2-dev"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
