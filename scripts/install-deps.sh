#!/bin/sh
# Installs every Debian 12 package Quorvela needs to build, run and test.
# Safe to run again: apt only adds what is missing.
set -eu
packages="
 build-essential cmake ninja-build pkg-config git clang-format
 qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins qt6-svg-dev libqt6svg6 qt6-qpa-plugins
 libsecret-1-dev libexiv2-dev libraw-dev libheif-dev libheif-examples libarchive-dev libplist-dev libplist-utils
 libicu-dev libsystemd-dev libglib2.0-dev libtiff-dev libjpeg62-turbo-dev libpng-dev
 libimage-exiftool-perl exiv2
 gnome-keyring dbus dbus-x11
 xvfb xauth imagemagick libvips-tools
 fonts-dejavu-core fonts-noto-mono hicolor-icon-theme
"
missing=""
for package in $packages; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update -q
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
