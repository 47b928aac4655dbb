#!/usr/bin/env bash
# Usage: check_install.sh CMAKE BUILD_DIR DESKTOP_FILE_VALIDATE
#
# Runs `cmake --install` into a temporary DESTDIR with the prefix /usr and
# checks the installed tree: the programs run from where they were put, the
# desktop entries are valid and start an installed program with the installed
# icon, the "Open with" entry never makes itself a default, and the documents
# and their links are all there. Every failure is reported before the exit.
set -uo pipefail
cmake="$1" build="$2" validate="$3"

root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! DESTDIR="$root" "$cmake" --install "$build" --prefix /usr >"$root.log" 2>&1; then
  cat "$root.log" >&2
  rm -f "$root.log"
  echo "FAIL: cmake --install failed" >&2
  exit 1
fi
rm -f "$root.log"
usr="$root/usr"
doc="$usr/share/doc/palomith"
apps="$usr/share/applications"

# Files in their usual places.
for f in bin/palomith_runtime bin/palomith-book; do
  [ -x "$usr/$f" ] || fail "$f is missing or not executable"
done
for f in share/applications/palomith.desktop share/applications/palomith-open-book.desktop \
         share/icons/hicolor/scalable/apps/palomith.svg \
         share/doc/palomith/README.md share/doc/palomith/docs/manual.md \
         share/doc/palomith/docs/tutorial.md share/doc/palomith/examples/demo/settings.txt \
         share/doc/palomith/examples/demo/data/index.htm \
         share/doc/palomith/examples/starter/settings.txt share/doc/palomith/examples/starter/data/index.htm; do
  [ -s "$usr/$f" ] || fail "$f is missing or empty"
done

# Desktop entries: valid, each starting an installed program with an
# installed icon. The sample entry for a book in the documents is checked
# for validity too.
shopt -s nullglob
entries=("$apps"/*.desktop)
[ "${#entries[@]}" -eq 2 ] || fail "expected 2 desktop entries, found ${#entries[@]}"
for entry in "${entries[@]}" "$doc"/examples/*.desktop; do
  name="${entry#"$root"}"
  out="$("$validate" "$entry" 2>&1)" || fail "$name does not validate: $out"
done
for entry in "${entries[@]}"; do
  name="${entry#"$root"}"
  exec_line="$(sed -n 's/^Exec=//p' "$entry")"
  program="${exec_line%% *}"
  [ -x "$usr/bin/$program" ] || fail "$name starts \"$program\", which is not installed in bin"
  case "$exec_line" in
    *" %f"|*" %F"|*" %u"|*" %U") ;;
    *) fail "$name does not pass the chosen file to the viewer: Exec=$exec_line" ;;
  esac
  icon="$(sed -n 's/^Icon=//p' "$entry")"
  [ -s "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "$name names icon \"$icon\", which is not installed"
done

# The "Open with" entry for Windows executables: listed for the three types,
# hidden from the menu, ranked last, and nothing installed that would make
# any program a default.
open_entry="$apps/palomith-open-book.desktop"
for type in application/x-ms-dos-executable application/x-msdownload application/vnd.microsoft.portable-executable; do
  grep -q "^MimeType=.*$type;" "$open_entry" || fail "palomith-open-book.desktop does not list $type"
done
grep -qx 'NoDisplay=true' "$open_entry" || fail "palomith-open-book.desktop shows in the menu"
grep -qx 'InitialPreference=0' "$open_entry" || fail "palomith-open-book.desktop does not rank itself last"
grep -q '^MimeType=' "$apps/palomith.desktop" && fail "palomith.desktop claims file types; only the \"Open with\" entry may"
found="$(find "$root" -name '*mimeapps.list' -o -name 'mimeinfo.cache' -o -name 'defaults.list')"
[ -z "$found" ] || fail "a default-application list is installed: ${found//$root/}"

# The icon is an SVG document of its own.
grep -q '<svg' "$usr/share/icons/hicolor/scalable/apps/palomith.svg" || fail "palomith.svg is not an SVG document"

# Every relative link between the installed Markdown documents leads to a file.
while IFS= read -r md; do
  dir="$(dirname "$md")"
  while IFS= read -r target; do
    target="${target%%#*}"
    [ -z "$target" ] && continue
    [ -e "$dir/$target" ] || fail "${md#"$doc"/} links to $target, which is not installed"
  done < <(grep -o '](\([^)]*\))' "$md" | sed 's/^](\(.*\))$/\1/' | grep -v '^[a-z]*:' || true)
done < <(find "$doc" -name '*.md')

# The installed programs work together from where they were put: the tool
# makes each example book from the installed files, and the installed viewer
# applies every one of its settings and builds its menu bar. For the run the
# start-up actions (line 51) are replaced by APPLICATIONEXIT(), which ends the
# viewer with status 0 once everything before it has applied; a setting that
# fails shows an error box instead and the run never ends by itself, so
# `timeout` stops it.
if ! "$usr/bin/palomith-book" --help >/dev/null 2>&1; then
  fail "the installed palomith-book --help fails"
fi
marker_bytes="05a1ab9fa8edc34589f4369315a947eb"
for example in demo starter; do
  src="$doc/examples/$example"
  out="$root/books/$example"
  mkdir -p "$out"
  # Line 51 of the settings, counted from 0, is the 52nd line of the file.
  awk 'BEGIN { RS = "\r\n"; ORS = "\r\n" } NR == 52 { $0 = "APPLICATIONEXIT()" } { print }' \
    "$src/settings.txt" >"$root/$example-settings.txt"
  book="$out/$example-book"
  if ! "$usr/bin/palomith-book" make --viewer "$usr/bin/palomith_runtime" \
         --settings "$root/$example-settings.txt" --pages "$src/data" \
         --out "$book" >/dev/null 2>"$root/make.err"; then
    fail "the installed palomith-book cannot make the $example book: $(cat "$root/make.err")"
    continue
  fi
  [ -f "$out/data/index.htm" ] || fail "the $example book's pages are not beside it"
  # The book is the installed viewer, then the settings, then the trailer
  # whose first 16 bytes are the book marker.
  size="$(stat -c %s "$usr/bin/palomith_runtime")"
  cmp -s -n "$size" "$usr/bin/palomith_runtime" "$book" || fail "the $example book does not begin with the installed viewer"
  marker="$(tail -c 24 "$book" | head -c 16 | od -An -tx1 | tr -d ' \n')"
  [ "$marker" = "$marker_bytes" ] || fail "the $example book ends without the book marker: $marker"
  [ -x "$book" ] || fail "the $example book is not executable"
  QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 timeout 100 "$book" >"$root/run.log" 2>&1
  status=$?
  if [ "$status" -ne 0 ]; then
    fail "the $example book did not apply its settings and end (status $status); its output:"
    tail -n 20 "$root/run.log" >&2
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed tree checked"
