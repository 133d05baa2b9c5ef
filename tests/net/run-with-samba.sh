#!/usr/bin/env bash
# Runs a test binary against a private SMB server and private GVfs daemons:
#   run-with-samba.sh BINARY [ARGS...]
# Everything lives in one temporary directory: smbd with a configuration of
# its own (the share "data", served from $work/share, and "vetoed", served
# from $work/vetoed, which refuses names ending in .tmp as some servers do,
# both for the login user with a fresh random password), listening on a
# free port of 127.0.0.1 only; a
# D-Bus session bus of its own; gvfsd and its FUSE daemon, whose mounts
# appear under $work/runtime/gvfs. The user's own bus, mounts and Samba
# are never touched. The password is written to a file (mode 0600) and
# given to smbpasswd on its standard input, never on a command line.
#
# The binary gets DBUS_SESSION_BUS_ADDRESS, XDG_RUNTIME_DIR and HOME, and
# BRISQUEL_NET_WORK, _PORT, _SHARE_DIR, _VETOED_DIR, _PASSWORD_FILE and
# _SMBD_PGID (the server's process group, for a test that takes the server
# away).
#
# Exits 77 (skipped) only when a part cannot run here: Samba or GVfs not
# installed, no /dev/fuse, or not root (smbd serves the login user only as
# root).
set -euo pipefail

if [[ $# -lt 1 ]]; then
  echo "usage: $0 BINARY [ARGS...]" >&2
  exit 2
fi
binary=$1
shift

skip() {
  echo "$0: $*; skipping" >&2
  exit 77
}
gvfsd=/usr/libexec/gvfsd
command -v smbd >/dev/null 2>&1 || skip "smbd is not installed (Debian: samba)"
command -v smbpasswd >/dev/null 2>&1 || skip "smbpasswd is not installed"
command -v dbus-daemon >/dev/null 2>&1 || skip "dbus-daemon is not installed"
[[ -x $gvfsd && -x /usr/libexec/gvfsd-smb && -x /usr/libexec/gvfsd-fuse ]] ||
  skip "the GVfs daemons are not installed (gvfs-daemons, gvfs-backends, gvfs-fuse)"
[[ -c /dev/fuse ]] || skip "there is no /dev/fuse"
command -v fusermount3 >/dev/null 2>&1 || skip "fusermount3 is missing (fuse3)"
[[ $(id -u) -eq 0 ]] || skip "smbd must run as root to serve the login user"

work=$(mktemp -d /tmp/brisquel-net.XXXXXX)
chmod 700 "$work"
bus= gvfs= smbd=
stop() {
  local pid=$1 tries
  [[ -n $pid ]] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for ((tries = 0; tries < 100; tries++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  set +e
  # The FUSE directory goes first, so that nothing below can reach the
  # share through it any more.
  if grep -q " $work/runtime/gvfs " /proc/mounts; then
    fusermount3 -u -z "$work/runtime/gvfs"
  fi
  stop "$gvfs"
  stop "$bus"
  # smbd and the children it forked per connection share its group.
  [[ -n $smbd ]] && kill -TERM -- "-$smbd" 2>/dev/null
  stop "$smbd"
  [[ -n $smbd ]] && kill -KILL -- "-$smbd" 2>/dev/null
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

mkdir -p "$work"/{home,runtime,share,vetoed,samba/private,samba/run}
chmod 700 "$work/runtime"
user=$(id -un)
password=$(python3 -c 'import secrets; print(secrets.token_hex(12))')
(umask 077 && printf '%s' "$password" >"$work/password")

port=$(python3 -c 'import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])')
cat >"$work/smb.conf" <<CONFIG
[global]
  server role = standalone server
  smb ports = $port
  interfaces = 127.0.0.1
  bind interfaces only = yes
  disable netbios = yes
  server min protocol = SMB2
  map to guest = never
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
  lock directory = $work/samba
  state directory = $work/samba
  cache directory = $work/samba
  private dir = $work/samba/private
  pid directory = $work/samba/run
  ncalrpc dir = $work/samba/run/ncalrpc
  passdb backend = tdbsam:$work/samba/private/passdb.tdb
  log file = $work/samba/log.%m
  usershare path =
[data]
  path = $work/share
  read only = no
[vetoed]
  path = $work/vetoed
  read only = no
  veto files = /*.tmp/
CONFIG
printf '%s\n%s\n' "$password" "$password" |
  smbpasswd -c "$work/smb.conf" -s -a "$user" >/dev/null
unset password

export HOME=$work/home
export XDG_RUNTIME_DIR=$work/runtime
export XDG_CONFIG_HOME=$work/home/.config
unset DISPLAY

setsid smbd --foreground --no-process-group --debug-stdout -d 1 \
  -s "$work/smb.conf" >"$work/smbd.log" 2>&1 &
smbd=$!

# A bus without service files: nothing is started behind the test's back.
cat >"$work/bus.conf" <<CONFIG
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$work/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONFIG
dbus-daemon --config-file="$work/bus.conf" --nofork >"$work/bus.log" 2>&1 &
bus=$!
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus

wait_for() {
  local what=$1 log=$2
  shift 2
  local deadline=$((SECONDS + 20))
  until "$@"; do
    if ((SECONDS >= deadline)); then
      echo "$0: $what did not come up:" >&2
      cat "$log" >&2
      exit 1
    fi
    sleep 0.05
  done
}
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
wait_for "smbd" "$work/smbd.log" listening
wait_for "dbus-daemon" "$work/bus.log" test -S "$work/bus"

"$gvfsd" >"$work/gvfsd.log" 2>&1 &
gvfs=$!
fuse_mounted() { grep -q " $work/runtime/gvfs fuse" /proc/mounts; }
# A sandbox may have /dev/fuse and still forbid FUSE mounts: that is a part
# that cannot run here, not a fault.
fuse_refused() { grep -qiE "fuse.*(permission denied|not permitted|failed)" "$work/gvfsd.log"; }
deadline=$((SECONDS + 20))
until fuse_mounted; do
  if fuse_refused; then
    cat "$work/gvfsd.log" >&2
    skip "gvfsd-fuse cannot mount its FUSE directory here"
  fi
  if ((SECONDS >= deadline)); then
    echo "$0: gvfsd-fuse (FUSE at $work/runtime/gvfs) did not come up:" >&2
    cat "$work/gvfsd.log" >&2
    exit 1
  fi
  sleep 0.05
done

export BRISQUEL_NET_WORK=$work
export BRISQUEL_NET_PORT=$port
export BRISQUEL_NET_SHARE_DIR=$work/share
export BRISQUEL_NET_VETOED_DIR=$work/vetoed
export BRISQUEL_NET_PASSWORD_FILE=$work/password
export BRISQUEL_NET_SMBD_PGID=$smbd

status=0
"$binary" "$@" || status=$?
if ((status != 0)); then
  for log in smbd.log gvfsd.log bus.log; do
    echo "--- $log" >&2
    tail -n 40 "$work/$log" >&2
  done
fi
exit "$status"
