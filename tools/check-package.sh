#!/usr/bin/env bash
# Builds the Debian package, installs it as a user would
# (apt-get install ./brisquel_*.deb), checks what it installed and what the
# desktop's databases made of it, and removes it again, with whatever it
# brought in, until nothing of it is left:
#   check-package.sh [BUILD_DIR]
# BUILD_DIR (default build-package) is configured here for /usr. Needs root
# (or sudo without a password) and apt; runs without a terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
jobs=${JOBS:-$(nproc)}

as_root=()
if [[ $(id -u) -ne 0 ]]; then as_root=(sudo -n); fi
export DEBIAN_FRONTEND=noninteractive

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
installed_packages() {
  dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort
}
is_installed() {
  dpkg-query -W -f='${db:Status-Abbrev}' brisquel 2>/dev/null | grep -q '^ii'
}

if is_installed; then
  echo "$0: a brisquel package is installed already; remove it first" >&2
  exit 1
fi

echo "== build the package"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_INSTALL_PREFIX=/usr -DBRISQUEL_BENCH=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
ninja -C "$build" -j"$jobs" brisquel brisquel_icons brisquel_man_pages
rm -f "$build"/brisquel_*.deb
(cd "$build" && cpack -G DEB)
debs=("$build"/brisquel_*.deb)
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends Suggests

work=$(mktemp -d)
# apt reads the file as its own unprivileged user.
chmod 755 "$work"
cp "$deb" "$work/"
chmod 644 "$work/$(basename "$deb")"
mkdir -p "$work/home"
before=$(installed_packages)
cleanup() {
  if is_installed; then
    "${as_root[@]}" apt-get purge -y -qq brisquel >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# What the package holds, as paths on the system.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' >"$work/paths"
grep -v '/$' "$work/paths" >"$work/files"
# Directories of its own: those no other package shares.
grep -E '^/usr/share/(brisquel|doc/brisquel)/' "$work/paths" | grep '/$' |
  sed 's|/$||' >"$work/own-dirs"

echo "== install $(basename "$deb")"
# A slim image's dpkg configuration may leave out man pages and documents;
# the check wants every file of the package.
(cd "$work" && "${as_root[@]}" apt-get install -y -q \
  -o Dpkg::Options::=--path-include=/usr/share/man/man1/brisquel.1.gz \
  -o Dpkg::Options::=--path-include='/usr/share/doc/brisquel/*' \
  "./$(basename "$deb")")
brought=$(comm -13 <(echo "$before") <(installed_packages) | grep -vx brisquel || true)
echo "brought in with it: ${brought:-nothing}"

echo "== what it installed"
while read -r file; do
  [[ -e $file ]] || fail "$file is not installed"
done <"$work/files"
dpkg -L brisquel | sort >"$work/listed"
comm -23 <(sed 's|/$||' "$work/paths" | sort) "$work/listed" |
  grep -vx '/.' >"$work/unlisted" || true
[[ -s $work/unlisted ]] && fail "dpkg does not list: $(tr '\n' ' ' <"$work/unlisted")"
[[ $(command -v brisquel) == /usr/bin/brisquel ]] || fail "brisquel on PATH is '$(command -v brisquel)'"
status=0
tools/check-install-tree.sh / /usr "$version" || status=$?
((status == 0)) || fail "the installed tree (status $status)"

echo "== the desktop's databases"
clean_env=(env -i PATH="$PATH" HOME="$work/home" XDG_DATA_DIRS=/usr/share
           XDG_CONFIG_DIRS=/etc/xdg LC_ALL=C.UTF-8)
default=$("${clean_env[@]}" xdg-mime query default text/x-brisquel 2>&1 || true)
[[ $default == brisquel.desktop ]] && echo "ok: xdg-mime query default text/x-brisquel: $default" ||
  fail "xdg-mime query default text/x-brisquel said '$default'"
[[ -f /usr/share/mime/text/x-brisquel.xml ]] || fail "the MIME database has no text/x-brisquel"
grep -q '^text/x-brisquel=.*brisquel\.desktop' /usr/share/applications/mimeinfo.cache ||
  fail "mimeinfo.cache does not send text/x-brisquel to brisquel.desktop"
printf 'Beep 1\r\n' >"$work/Job.BSQ"
type=$("${clean_env[@]}" GIO_USE_VFS=local gio info -a standard::content-type "$work/Job.BSQ" |
  sed -n 's/^ *standard::content-type: //p')
[[ $type == text/x-brisquel ]] && echo "ok: Job.BSQ is $type" || fail "Job.BSQ is '$type'"

echo "== remove it"
# shellcheck disable=SC2086  # one word per package
"${as_root[@]}" apt-get purge -y -q brisquel $brought
is_installed && fail "brisquel is still installed"
while read -r file; do
  [[ ! -e $file && ! -L $file ]] || fail "$file is left behind"
done <"$work/files"
while read -r dir; do
  [[ ! -e $dir ]] || fail "$dir is left behind"
done <"$work/own-dirs"
[[ ! -e /usr/share/mime/text/x-brisquel.xml ]] || fail "the MIME database still has text/x-brisquel"
grep -qs 'x-brisquel' /usr/share/mime/globs2 && fail "globs2 still names text/x-brisquel"
grep -qs 'brisquel\.desktop' /usr/share/applications/mimeinfo.cache &&
  fail "mimeinfo.cache still names brisquel.desktop"
default=$("${clean_env[@]}" xdg-mime query default text/x-brisquel 2>&1 || true)
[[ -z $default ]] || fail "xdg-mime still answers '$default'"
[[ $(installed_packages) == "$before" ]] || fail "the installed packages differ from before:
$(diff <(echo "$before") <(installed_packages) || true)"

if ((failures > 0)); then
  echo "$failures package check(s) failed" >&2
  exit 1
fi
echo "== the package installs, works and goes cleanly"
