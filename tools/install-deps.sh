#!/usr/bin/env bash
# Installs the Debian packages that building and testing Brisquel need.
# Run as root (or with sudo available) on Debian 12.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build g++ git ca-certificates
  nlohmann-json3-dev libx11-dev libxtst-dev qt6-base-dev
  # the editor's icon and logo are drawn from SVG; its colour-scheme test
  # talks to a fake settings portal on a private bus
  qt6-svg-dev dbus-daemon
  # script-window text (found through pkg-config); the fonts are listed
  # with the desktop tests below
  pkg-config libxft-dev libxrender-dev libfontconfig-dev
  # sound: the event-sound library's header (it is loaded at run time, not
  # linked), its PulseAudio/PipeWire driver and the desktop's sound theme
  libcanberra-dev libcanberra0 libcanberra-pulse sound-theme-freedesktop
  # DDEEXEC, DDEPEEK and DDEPOKE over D-Bus: GIO's GDBus (found through
  # pkg-config); the D-Bus tests start private dbus-daemons, and the DDE
  # benchmark compares with gdbus
  libglib2.0-dev dbus-daemon libglib2.0-bin
  # installation: icons drawn from SVG, man pages compressed; the package's
  # check reads the installed tree as the desktop's tools do
  librsvg2-bin gzip dpkg-dev desktop-file-utils shared-mime-info
  hicolor-icon-theme xdg-utils man-db bash-completion
  # tests, benchmarks, fuzzing; bench/compare.sh measures against lua5.4,
  # perl and the rest, and takes peak memory from GNU time; python3 also
  # builds the language reference, and groff (with man-db's lexgrog) checks
  # its man page
  libgtest-dev libgmock-dev libbenchmark-dev python3 groff-base
  clang libclang-rt-14-dev
  # the layout check (tools/check-format.sh)
  clang-format
  lua5.4 perl time
  # the desktop tests run under their own X server and window managers
  xvfb xauth x11-utils openbox icewm fluxbox fonts-dejavu-core
  # peers of the X11 desktop tests: windows to act on, tools that read back
  # or press keys, the clipboard, the lock lights, the screenshot
  xterm xdotool xclip x11-xserver-utils x11-xkb-utils imagemagick
  # the window benchmark's peer tool
  wmctrl
  # the sound tests run against their own sound server
  pulseaudio pulseaudio-utils
  # network drives: GIO (found through pkg-config) and the GVfs daemons,
  # backends and FUSE daemon that mount shares and give them directories;
  # the network tests run against their own Samba server and session bus
  libglib2.0-dev libglib2.0-bin gvfs-daemons gvfs-backends gvfs-fuse fuse3
  samba dbus-daemon
  # other programs' menus and controls through the accessibility bus: the
  # client library, the bus and its registry, the session bus the tests
  # start, and the GTK and Qt programs the tests drive (with the window
  # list tool that checks their dialogs from outside)
  libatspi2.0-dev at-spi2-core dbus-daemon dbus-bin libatk-adaptor
  gtk-3-examples mousepad featherpad wmctrl
)

as_root=()
if [[ $(id -u) -ne 0 ]]; then as_root=(sudo); fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${packages[@]}"
