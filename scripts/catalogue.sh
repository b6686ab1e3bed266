#!/usr/bin/env bash
# The programs' texts and their Chinese catalogue, po/zh_CN.po:
#   catalogue.sh template   prints the texts the sources give for translation (a .pot)
#   catalogue.sh update     merges those texts into po/zh_CN.po: new ones are added
#                           untranslated, ones no longer used are kept as obsolete (#~)
#   catalogue.sh check      fails, naming them, on a text without its translation, a
#                           translation whose {0}... differ from its English, a text
#                           no longer used, a translation that ends its sentence
#                           ("。") where its English does not ("."), or the other way
#                           round (error messages end without one: the programs add
#                           "."), or a catalogue msgfmt finds malformed (the CTest
#                           test `catalogue`)
# A text is given for translation by the calls of repair/translation.h: Tr, Say,
# SayCount, and ToTranslate for a text translated later.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
po=$project/po/zh_CN.po

for tool in xgettext msgmerge msgfmt msgattrib; do
  command -v "$tool" >/dev/null || { echo "catalogue: $tool is missing: install Debian's gettext" >&2; exit 1; }
done

template() {
  (cd "$project" &&
    find app check cli keep repair -name '*.cpp' -o -name '*.h' | LC_ALL=C sort |
    xgettext --files-from=- --output=- --language=C++ --from-code=UTF-8 --no-wrap \
      --package-name=unique-no-repair --add-location=file --sort-by-file \
      --keyword= --keyword=Tr --keyword=Say --keyword=SayCount:1,2 --keyword=ToTranslate \
      --flag=Say:1:python-brace-format --flag=SayCount:1:python-brace-format \
      --flag=SayCount:2:python-brace-format)
}

case ${1:-} in
  template) template ;;
  update)
    work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
    template >"$work/texts.pot"
    msgmerge --quiet --update --backup=none --no-fuzzy-matching --no-wrap "$po" "$work/texts.pot"
    ;;
  check)
    work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
    template >"$work/texts.pot"
    # Merged, every entry carries the format flags xgettext gives its English, so that
    # msgfmt --check compares the braces of each translation with them.
    msgmerge --quiet --no-fuzzy-matching --no-wrap -o "$work/merged.po" "$po" "$work/texts.pot"
    failed=0
    if ! msgfmt --check --statistics -o /dev/null "$work/merged.po" 2>"$work/statistics"; then
      cat "$work/statistics" >&2; failed=1
    fi
    missing=$(msgattrib --untranslated --no-obsolete --no-wrap "$work/merged.po" | grep -c '^msgid ' || true)
    fuzzy=$(msgattrib --only-fuzzy --no-obsolete --no-wrap "$work/merged.po" | grep -c '^msgid ' || true)
    if [ "$missing" -gt 0 ] || [ "$fuzzy" -gt 0 ]; then
      echo "catalogue: texts without a translation in po/zh_CN.po:" >&2
      msgattrib --untranslated --no-obsolete --no-wrap "$work/merged.po" | grep -A1 '^#:' >&2 || true
      msgattrib --only-fuzzy --no-obsolete --no-wrap "$work/merged.po" | grep -A1 '^#:' >&2 || true
      failed=1
    fi
    # Each entry's English and first Chinese form, joined from their lines, that end
    # differently: one with its full stop, the other without.
    unlike=$(awk '
      function flush() {
        if (id != "" && (id ~ /\.$/) != (str ~ /。$/)) print "  " id "\n  " str
        id = ""; str = ""; in_str = 0
      }
      /^msgid "/ { flush(); id = substr($0, 8, length($0) - 8); in_id = 1; next }
      /^msgid_plural / { in_id = 0; next }
      /^msgstr(\[0\])? "/ { in_id = 0; in_str = 1; sub(/^msgstr(\[0\])? "/, ""); str = substr($0, 1, length($0) - 1); next }
      /^msgstr\[/ { in_str = 0; next }
      /^"/ { text = substr($0, 2, length($0) - 2); if (in_id) id = id text; else if (in_str) str = str text; next }
      { in_id = 0; in_str = 0 }
      END { flush() }' "$work/merged.po")
    if [ -n "$unlike" ]; then
      echo "catalogue: translations that end unlike their English (\".\" and \"。\"):" >&2
      echo "$unlike" >&2
      failed=1
    fi
    if msgattrib --only-obsolete --no-wrap "$work/merged.po" | grep -q '^#~ msgid '; then
      echo "catalogue: translations of texts the sources no longer give (remove them):" >&2
      msgattrib --only-obsolete --no-wrap "$work/merged.po" | grep '^#~ msgid ' >&2
      failed=1
    fi
    [ "$failed" -eq 0 ] && echo "catalogue: $(cat "$work/statistics")"
    exit "$failed"
    ;;
  *) echo "usage: catalogue.sh template | update | check" >&2; exit 2 ;;
esac
