#!/usr/bin/env bash
# Usage: check_manual.sh SOURCE_DIR
#
# Holds the reference manual to the code it describes: every command word of
# the action interpreter, every button name, every colour name and every named
# settings line has its entry in docs/manual.md, every line 0 to 98 has a row
# in the table of lines, and every command word the manual documents is one
# the interpreter knows. Every mismatch is reported before the exit.
set -uo pipefail
src="$1"
manual="$src/docs/manual.md"
actions="$src/src/core/actions.cpp"
settings="$src/src/core/settings.h"
convert="$src/src/core/convert.cpp"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for f in "$manual" "$actions" "$settings" "$convert"; do
  [ -s "$f" ] || { echo "FAIL: $f is missing" >&2; exit 1; }
done

# Section 8, the command tables.
commands_section="$(sed -n '/^## 8\. /,/^## 9\. /p' "$manual")"

# The first cell of each row of section 8: command words and button names.
first_cells="$(grep -o '^| `[A-Z_()]*` |' <<<"$commands_section" | sed 's/^| `\(.*\)` |$/\1/')"

words="$(grep -o '{"[^"]*", Command::' "$actions" | sed 's/^{"\(.*\)", Command::$/\1/')"
[ -n "$words" ] || fail "no command words found in $actions"
while IFS= read -r word; do
  grep -qxF "$word" <<<"$first_cells" || fail "command $word has no row in section 8 of the manual"
done <<<"$words"

while IFS= read -r word; do
  grep -qxF "$word" <<<"$words" || fail "the manual documents command $word, which the interpreter does not know"
done < <(grep -v '^BUTTON_' <<<"$first_cells")

buttons="$(grep -o '{"BUTTON_[A-Z]*", Button::' "$actions" | sed 's/^{"\(.*\)", Button::$/\1/')"
[ -n "$buttons" ] || fail "no button names found in $actions"
while IFS= read -r name; do
  grep -qxF "$name" <<<"$first_cells" || fail "button name $name is not in the manual's table of button names"
done <<<"$buttons"

colours="$(grep -o '{"cl[A-Za-z0-9]*"' "$convert" | tr -d '{"')"
[ -n "$colours" ] || fail "no colour names found in $convert"
while IFS= read -r name; do
  grep -qF "\`$name\`" "$manual" || fail "colour name $name is not in the manual"
done <<<"$colours"

# Section 5, the table of lines: one row per line (a range row for reserved
# lines in a row), with the line's name where the code names it.
lines_section="$(sed -n '/^## 5\. /,/^## 6\. /p' "$manual")"
covered=()
while IFS= read -r row; do
  if [[ "$row" =~ ^\|\ ([0-9]+)–([0-9]+)\ \| ]]; then
    for ((n = BASH_REMATCH[1]; n <= BASH_REMATCH[2]; n++)); do covered[n]=1; done
  elif [[ "$row" =~ ^\|\ ([0-9]+)\ \|\ \` ]]; then
    covered[BASH_REMATCH[1]]=1
  fi
done <<<"$lines_section"
for ((n = 0; n <= 98; n++)); do
  [ -n "${covered[n]:-}" ] || fail "settings line $n has no row in section 5 of the manual"
done
while read -r name number; do
  grep -qE "^\| $number \| \`$name\` \|" <<<"$lines_section" \
    || fail "settings line $number ($name) is not in section 5 of the manual under that name"
done < <(sed -n 's/^ *\([a-z0-9_]*\) = \([0-9]*\),$/\1 \2/p' "$settings")

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "manual matches the code"
