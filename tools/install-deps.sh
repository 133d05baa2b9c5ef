#!/usr/bin/env bash
# Installs the Debian packages that building and testing Brisquel need.
# Run as root (or with sudo available) on Debian 12.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build g++ git ca-certificates
  nlohmann-json3-dev libx11-dev libxtst-dev qt6-base-dev
  # script-window text (found through pkg-config); the fonts are listed
  # with the desktop tests below
  pkg-config libxft-dev libxrender-dev libfontconfig-dev
  # sound: the event-sound library's header (it is loaded at run time, not
  # linked), its PulseAudio/PipeWire driver and the desktop's sound theme
  libcanberra-dev libcanberra0 libcanberra-pulse sound-theme-freedesktop
  # tests, benchmarks, fuzzing; bench/compare.sh measures against lua5.4,
  # perl and the rest, and takes peak memory from GNU time
  libgtest-dev libgmock-dev libbenchmark-dev python3
  clang libclang-rt-14-dev
  lua5.4 perl time
  # the desktop tests run under their own X server and window managers
  xvfb xauth x11-utils openbox icewm fonts-dejavu-core
  # peers of the X11 desktop tests: windows to act on, tools that read back
  # or press keys, the clipboard, the lock lights, the screenshot
  xterm xdotool xclip x11-xserver-utils x11-xkb-utils imagemagick
  # the sound tests run against their own sound server
  pulseaudio pulseaudio-utils
)

as_root=()
if [[ $(id -u) -ne 0 ]]; then as_root=(sudo); fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${packages[@]}"
