#!/usr/bin/env bash
# Checks an installed Brisquel: every file where it belongs, the desktop
# entry, the MIME type, the icons, the man page and the completion as the
# tools that read them see them, and the program run from there.
#   check-install-tree.sh ROOT PREFIX VERSION
#   check-install-tree.sh --stage BUILD_DIR PREFIX VERSION
# ROOT is where the tree was installed ("/" for a real installation, else a
# DESTDIR), PREFIX the prefix it was built for. --stage first installs the
# build into a temporary DESTDIR. Exits 77 when a tool the checks need is
# missing.
set -euo pipefail

stage=
if [[ ${1-} == --stage ]]; then
  stage=$2
  shift
fi
if [[ $# -ne 3 ]]; then
  echo "usage: $0 [--stage BUILD_DIR | ROOT] PREFIX VERSION" >&2
  exit 2
fi
prefix=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ -n $stage ]]; then
  root=$work/stage
  DESTDIR=$root cmake --install "$stage" >"$work/install.log" 2>&1 || {
    cat "$work/install.log" >&2
    exit 1
  }
else
  root=${1%/}
fi
tree=$root$prefix

need() {
  if ! command -v "$1" >/dev/null 2>&1; then
    echo "$0: '$1' is missing (Debian package: $2); run tools/install-deps.sh" >&2
    exit 77
  fi
}
need desktop-file-validate desktop-file-utils
need update-mime-database shared-mime-info
need gio libglib2.0-bin
need man man-db
need python3 python3
completion_lib=/usr/share/bash-completion/bash_completion
if [[ ! -r $completion_lib ]]; then
  echo "$0: $completion_lib is missing (Debian package: bash-completion)" >&2
  exit 77
fi

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

# Nothing of the caller's desktop or home may answer for the tree; only the
# sanitizers' settings of a sanitizer build pass.
clean_env=(env -i PATH="$PATH" HOME="$work/home" LC_ALL=C.UTF-8
           XDG_CONFIG_HOME="$work/home/.config"
           XDG_DATA_HOME="$work/home/.local/share" TMPDIR="$work")
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
  if [[ -n ${!name-} ]]; then clean_env+=("$name=${!name}"); fi
done
mkdir -p "$work/home"

icon_sizes=(16 22 24 32 48 64 128 256)
files=(
  bin/brisquel
  libexec/brisquel/brisquel-display
  share/brisquel/manual.html
  share/applications/brisquel.desktop
  share/mime/packages/brisquel.xml
  share/icons/hicolor/scalable/apps/brisquel.svg
  share/man/man1/brisquel.1.gz
  share/man/man7/brisquel-language.7.gz
  share/bash-completion/completions/brisquel
  share/doc/brisquel/README.md
  share/doc/brisquel/examples/hello.bsq
  share/doc/brisquel/examples/hello.answers
)
for size in "${icon_sizes[@]}"; do
  files+=("share/icons/hicolor/${size}x${size}/apps/brisquel.png")
done
for file in "${files[@]}"; do
  if [[ -f $tree/$file ]]; then pass "$prefix/$file"; else fail "$prefix/$file is missing"; fi
done
for program in bin/brisquel libexec/brisquel/brisquel-display; do
  [[ -x $tree/$program ]] || fail "$prefix/$program is not executable"
done

# Each PNG is drawn at its size.
for size in "${icon_sizes[@]}"; do
  png=$tree/share/icons/hicolor/${size}x${size}/apps/brisquel.png
  [[ -f $png ]] || continue
  got=$(python3 -c 'import struct,sys
d=open(sys.argv[1],"rb").read(24)
print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "no PNG")' "$png")
  [[ $got == "${size}x${size}" ]] || fail "$png is $got, not ${size}x${size}"
done

# The desktop entry: valid, for the editor, opening files without running them.
desktop=$tree/share/applications/brisquel.desktop
if [[ -f $desktop ]]; then
  if out=$(desktop-file-validate "$desktop" 2>&1) && ! grep -q error <<<"$out"; then
    pass "desktop-file-validate"
  else
    fail "desktop-file-validate: $out"
  fi
  grep -qx 'MimeType=text/x-brisquel;' "$desktop" || fail "desktop entry: no MimeType=text/x-brisquel;"
  grep -qx 'Exec=brisquel --edit %f' "$desktop" || fail "desktop entry: files are not opened with --edit"
  grep -qx 'Icon=brisquel' "$desktop" || fail "desktop entry: Icon is not brisquel"
fi

# The MIME type, in a database built from the system's types and ours: *.bsq
# in any case is text/x-brisquel, a kind of text/plain, with no magic.
mime=$work/data/mime
mkdir -p "$mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$mime/packages/"
cp "$tree/share/mime/packages/brisquel.xml" "$mime/packages/"
if ! XDG_DATA_DIRS=$work/data update-mime-database "$mime" >"$work/mime.log" 2>&1; then
  fail "update-mime-database: $(cat "$work/mime.log")"
fi
grep -qx 'text/x-brisquel text/plain' "$mime/subclasses" || fail "text/x-brisquel is no subclass of text/plain"
if grep -q 'x-brisquel' "$mime/magic" 2>/dev/null; then fail "text/x-brisquel has magic"; fi
for name in job.bsq JOB.BSQ Job.Bsq; do
  printf 'Message "hi"\r\n' >"$work/$name"
  type=$("${clean_env[@]}" XDG_DATA_DIRS="$work/data" GIO_USE_VFS=local \
    gio info -a standard::content-type "$work/$name" |
    sed -n 's/^ *standard::content-type: //p')
  if [[ $type == text/x-brisquel ]]; then pass "$name is text/x-brisquel"; else fail "$name is '$type'"; fi
done

# The man page: found by man, formatted without a warning, every section there.
page=$tree/share/man/man1/brisquel.1.gz
if [[ -f $page ]]; then
  if "${clean_env[@]}" MANPATH="$tree/share/man" man -w brisquel >/dev/null 2>&1; then
    pass "man -w brisquel"
  else
    fail "man does not find brisquel(1) in $tree/share/man"
  fi
  text=$("${clean_env[@]}" MANWIDTH=80 man --warnings -l "$page" 2>"$work/man.err")
  [[ -s $work/man.err ]] && fail "man page warnings: $(cat "$work/man.err")"
  for section in NAME SYNOPSIS OPTIONS "THE ANSWERS FILE" "THE TRACE" "EXIT STATUS" ENVIRONMENT FILES EXAMPLES; do
    grep -qx "$section" <<<"$text" || fail "man page: no section $section"
  done
  grep -q "$prefix/share/brisquel" <<<"$text" || fail "man page: the data directory is not $prefix/share/brisquel"
fi

# The language reference as a man page: found by man and formatted without
# a warning.
page=$tree/share/man/man7/brisquel-language.7.gz
if [[ -f $page ]]; then
  if "${clean_env[@]}" MANPATH="$tree/share/man" man -w 7 brisquel-language >/dev/null 2>&1; then
    pass "man -w 7 brisquel-language"
  else
    fail "man does not find brisquel-language(7) in $tree/share/man"
  fi
  text=$("${clean_env[@]}" MANWIDTH=80 man --warnings -l "$page" 2>"$work/man7.err")
  [[ -s $work/man7.err ]] && fail "brisquel-language(7) warnings: $(cat "$work/man7.err")"
  for section in NAME KEYWORDS WINDOWS "THE TRACE" INDEX; do
    grep -qx "$section" <<<"$text" || fail "brisquel-language(7): no section $section"
  done
fi

# The manual is the one built from the reference for this version, with its
# contents and its command index.
manual=$tree/share/brisquel/manual.html
if [[ -f $manual ]]; then
  grep -qF "<title>Brisquel $version manual</title>" "$manual" ||
    fail "the manual is not the one of version $version"
  for anchor in contents index command-activate command-playsound; do
    grep -qF "id=\"$anchor\"" "$manual" || fail "the manual has no place #$anchor"
  done
fi

# The completion offers the options, their values and scripts.
completion=$tree/share/bash-completion/completions/brisquel
if [[ -f $completion ]]; then
  mkdir -p "$work/scripts" && touch "$work/scripts/job.bsq" "$work/scripts/notes.txt"
  got=$(cd "$work/scripts" && bash --norc --noprofile -c '
    source "$1"
    source "$2"
    compopt() { :; }  # outside a real completion
    complete_line() {
      COMP_LINE=$1 COMP_POINT=${#1}
      read -ra COMP_WORDS <<<"$1"
      [[ $1 == *" " ]] && COMP_WORDS+=("")
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      COMPREPLY=()
      _brisquel brisquel "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
      printf "%s:" "$1"; printf " %s" "${COMPREPLY[@]}"; echo
    }
    complete -p brisquel
    complete_line "brisquel --wa"
    complete_line "brisquel --desktop=s"
    complete_line "brisquel "
    complete_line "brisquel job.bsq "' _ "$completion_lib" "$completion" 2>&1)
  for want in "complete -F _brisquel brisquel" "brisquel --wa: --wait-limit=" \
              "brisquel --desktop=s: sim" "brisquel : job.bsq" \
              "brisquel job.bsq : job.bsq notes.txt"; do
    grep -qxF -- "$want" <<<"$got" || fail "completion: expected '$want' in:
$got"
  done
  pass "bash completion"
fi

# The program from the tree: its version, its data directory and an example.
brisquel=$tree/bin/brisquel
if [[ -x $brisquel ]]; then
  out=$("${clean_env[@]}" "$brisquel" --version 2>&1) || fail "brisquel --version: $out"
  [[ $out == "brisquel $version ("* ]] && pass "$out" || fail "brisquel --version said: $out"
  printf 'Message SYSDIRECTORY\r\n' >"$work/sysdir.bsq"
  out=$(cd "$work" && "${clean_env[@]}" "$brisquel" --headless sysdir.bsq 2>&1 </dev/null) ||
    fail "the SYSDIRECTORY script failed: $out"
  sysdir=$(sed -n 2p <<<"$out")
  [[ -f $sysdir/manual.html ]] && pass "SYSDIRECTORY is $sysdir" ||
    fail "SYSDIRECTORY '$sysdir' holds no manual.html:
$out"
  # A run on a display is the display program's: brisquel finds it in the
  # tree and hands over, and it is the one that finds no X server there.
  printf 'Beep 1\r\n' >"$work/beep.bsq"
  out=$(cd "$work" && "${clean_env[@]}" DISPLAY=:none "$brisquel" --strict \
        beep.bsq 2>&1 </dev/null) && fail "a run on a missing display succeeded"
  if [[ $out == *"cannot start"* || $out != *"display"* ]]; then
    fail "brisquel did not hand a display run over: $out"
  else
    pass "a display run goes to libexec/brisquel/brisquel-display"
  fi
  examples=$tree/share/doc/brisquel/examples
  if out=$(cd "$work" && "${clean_env[@]}" "$brisquel" --headless --strict \
      --answers="$examples/hello.answers" "$examples/hello.bsq" 2>&1 </dev/null); then
    pass "the hello example runs"
  else
    fail "the hello example failed:
$out"
  fi
fi

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
