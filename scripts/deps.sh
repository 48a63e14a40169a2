#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing.
#   deps.sh            the program, its tests and benchmarks (with the PDF
#                      and font checkers that repair nothing)
#   deps.sh --web      the web edition's compiler
#   deps.sh --browser  the browsers its tests run in, node, and the screen
#                      reader (with its speech server) one of them runs
#   deps.sh --serve    what serves the web edition
#   deps.sh --print    a print server and a PDF printer, for the tests that
#                      print through one
#   deps.sh --desktop  a sound server, a Wayland compositor, the bus's X11
#                      starter and speech-dispatcher, for the tests with the
#                      desktop's own clients
#   deps.sh --package  Debian's packaging tools: debhelper for the source
#                      package (debian/), lintian to check both packages
# Several groups may be named at once: deps.sh --print --desktop.
set -euo pipefail

packages=(g++ cmake make pkg-config libgtest-dev libbenchmark-dev
          libfreetype-dev libpng-dev fonts-pc libsdl2-dev libx11-dev
          zlib1g-dev libcups2-dev libdbus-1-dev libspeechd-dev fonts-dejavu-core poppler-utils dpkg-dev
          desktop-file-utils appstream appstream-compose
          xvfb xdotool openbox x11-utils valgrind python3 tmux
          libncurses-dev screen qpdf python3-fonttools opentype-sanitizer
          xdg-user-dirs brltty brltty-x11 xfce4-terminal at-spi2-core dbus-x11
          libatk1.0-dev libatk-bridge2.0-dev python3-pyatspi)
# Each group named adds its packages; with one or more groups, the base
# set is left to a call without any.
groups=("$@")
((${#groups[@]})) && packages=()
for group in "${groups[@]}"; do
  case $group in
    --web) packages+=(emscripten node-acorn) ;;
    --browser) packages+=(chromium firefox-esr webkit2gtk-driver nodejs npm
                          orca speech-dispatcher at-spi2-core dbus) ;;
    --serve) packages+=(python3) ;;
    --print) packages+=(cups cups-client printer-driver-cups-pdf) ;;
    --desktop) packages+=(pipewire pipewire-pulse wireplumber pulseaudio-utils
                          dbus dbus-x11 sway wtype grim speech-dispatcher
                          python3-dbus python3-gi libglib2.0-bin) ;;
    --package) packages+=(build-essential dpkg-dev debhelper devscripts lintian) ;;
    *) echo "deps.sh: unknown group $group" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$p")
done
# A node and npm already on the machine serve as well as Debian's.
if [[ " ${missing[*]} " == *" nodejs "* ]] && command -v node >/dev/null; then
  missing=("${missing[@]/nodejs}")
fi
if [[ " ${missing[*]} " == *" npm "* ]] && command -v npm >/dev/null; then
  missing=("${missing[@]/npm}")
fi
read -r -a missing <<<"${missing[*]}"
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [[ $(id -u) != 0 ]]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
