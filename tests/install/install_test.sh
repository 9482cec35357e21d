#!/bin/bash
# `make install` with PREFIX and DESTDIR into a temporary directory: the
# three programs and the three manual pages land under DESTDIR and nowhere
# else, the programs run from there, and each page has the conventional
# sections and is read by the formatter and by man without one warning.
set -u
: "${KINLEX_BUILD_DIR:?KINLEX_BUILD_DIR must name the build directory}"
: "${KINLEX_SOURCE_DIR:?KINLEX_SOURCE_DIR must name the source tree}"

checks=0
fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { checks=$((checks + 1)); }

work=$(mktemp -d "${TMPDIR:-/tmp}/kinlex-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
destdir="$work/root"

absent_before=""
for p in kinlex kinlex-check kinlex-mkdb; do
  for path in "/usr/bin/$p" "/usr/share/man/man1/$p.1"; do [ -e "$path" ] || absent_before+=" $path"; done
done

MAKEFLAGS= make -s -C "$KINLEX_SOURCE_DIR" install BUILD="$KINLEX_BUILD_DIR" PREFIX=/usr DESTDIR="$destdir" \
  >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "make install failed"; }
pass

programs=(kinlex kinlex-check kinlex-mkdb)
expected=$(for p in "${programs[@]}"; do echo "usr/bin/$p"; echo "usr/share/man/man1/$p.1"; done | sort)
actual=$(cd "$destdir" && find . -type f | sed 's|^\./||' | sort)
[ "$expected" = "$actual" ] || fail "installed files: expected
$expected
got
$actual"
pass
# The install's own list names the same files, under PREFIX; each is in
# DESTDIR, and none that was absent before appeared outside it.
while read -r written || [ -n "$written" ]; do
  case $written in /usr/*) ;; *) fail "installed outside PREFIX: $written" ;; esac
  [ -f "$destdir$written" ] || fail "$written is not under DESTDIR"
  case " $absent_before " in *" $written "*) [ -e "$written" ] && fail "installed outside DESTDIR: $written" ;; esac
done <"$KINLEX_BUILD_DIR/install_manifest.txt"
[ "$(grep -c "" "$KINLEX_BUILD_DIR/install_manifest.txt")" = 6 ] || fail "the install's list does not name six files"
pass

for p in "${programs[@]}"; do
  [ -x "$destdir/usr/bin/$p" ] || fail "$p is not executable"
  "$destdir/usr/bin/$p" --help </dev/null >/dev/null 2>&1 || fail "the installed $p --help does not run"
  pass
done
version=$("$destdir/usr/bin/kinlex" --version </dev/null) || fail "the installed kinlex --version does not run"

command -v man >/dev/null || fail "man is missing (scripts/install-deps.sh installs man-db)"
command -v groff >/dev/null || fail "groff is missing (scripts/install-deps.sh installs groff-base)"
for p in "${programs[@]}"; do
  page="$destdir/usr/share/man/man1/$p.1"
  for section in NAME SYNOPSIS DESCRIPTION KEYS FILES "EXIT STATUS" EXAMPLES; do
    grep -qx "\\.SH $section" "$page" || fail "$p.1 has no $section section"
    pass
  done
  grep -q "^\\.TH .* \"$version\" " "$page" || fail "$p.1 does not name the version \"$version\""
  pass
  warnings=$(groff -ww -z -b -man -Tutf8 "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff warns about $p.1:
$warnings"
  pass
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >"$work/$p.txt")
  [ -z "$warnings" ] || fail "man -l warns about $p.1:
$warnings"
  grep -q "^NAME" "$work/$p.txt" || fail "man -l gave no NAME heading for $p.1"
  pass
done

# The manual page of kinlex names every file and exit status the help names.
help=$("$destdir/usr/bin/kinlex" --help </dev/null)
rendered=$(groff -man -Tutf8 -P-cbou "$destdir/usr/share/man/man1/kinlex.1" 2>/dev/null)
for file in $(printf '%s\n' "$help" | grep -oE '\b[A-Z0-9]+\.[A-Z]{3}\b' | sort -u); do
  printf '%s\n' "$rendered" | grep -qF "$file" || fail "kinlex.1 does not name $file, which the help names"
  pass
done
for status in $(printf '%s\n' "$help" | sed -n '/^Exit status:/,/^$/p' | awk '/^  [0-9]/ { print $1 }'); do
  printf '%s\n' "$rendered" | grep -qE "^ +$(printf '%s' "$status" | sed 's/+/\\+/')\b" ||
    fail "kinlex.1 does not list the exit status $status"
  pass
done
for option in $(printf '%s\n' "$help" | sed -n '/^Options:/,/^$/p' | grep -oE '(^| )--?[a-z-]+' | tr -d ' '); do
  printf '%s\n' "$rendered" | grep -qF -- "$option" || fail "kinlex.1 does not describe $option"
  pass
done

# The pages of the tools describe every option their usage names.
for p in kinlex-check kinlex-mkdb; do
  usage=$("$destdir/usr/bin/$p" --help </dev/null)
  page=$(groff -man -Tutf8 -P-cbou "$destdir/usr/share/man/man1/$p.1" 2>/dev/null)
  for option in $(printf '%s\n' "$usage" | grep -oE -- '--[a-z-]+' | sort -u); do
    printf '%s\n' "$page" | grep -qF -- "$option" || fail "$p.1 does not describe $option, which its usage names"
    pass
  done
done

# kinlex.1 lists every key of every screen that the help lists, in its KEYS section.
keys_section=$(printf '%s\n' "$rendered" | sed -n '/^KEYS/,/^[A-Z]/p')
[ -n "$keys_section" ] || fail "no KEYS section in the rendered kinlex.1"
# A key starts 4 columns in and ends at two blanks or the end of its line.
keys=$(printf '%s\n' "$help" | sed -n '/^Keys:/,/^$/p' | awk '/^    [^ ]/ { sub(/^    /, ""); sub(/  .*/, ""); print }')
[ "$(printf '%s\n' "$keys" | grep -c .)" -gt 10 ] || fail "the keys of the help were not read"
while read -r key; do
  printf '%s\n' "$keys_section" | grep -qF -- "$key" || fail "kinlex.1 does not list the key \"$key\" of the help"
  pass
done <<<"$keys"

echo "PASS: install_test.sh ($checks checks)"
