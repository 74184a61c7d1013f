#!/bin/sh
# Brings the translations up to date with the program's texts: lupdate reads every
# tr() and translate() of the sources into translations/jotpad_<language>.ts. New and
# changed texts come out marked unfinished, ready for Qt Linguist or an editor; texts
# no longer in the program are dropped.
#
#   scripts/update-translations.sh          every language there is
#   scripts/update-translations.sh fr       also starts jotpad_fr.ts for a new language
#
# TS_DIR names another directory of .ts files (the tests check a copy there).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
ts_dir=${TS_DIR:-$root/translations}

lupdate=${LUPDATE:-}
if [ -z "$lupdate" ]; then
  for candidate in "$(qtpaths6 --query QT_HOST_BINS 2>/dev/null)/lupdate" /usr/lib/qt6/bin/lupdate \
                   "$(command -v lupdate6 || true)" "$(command -v lupdate || true)"; do
    if [ -x "$candidate" ]; then lupdate=$candidate; break; fi
  done
fi
if [ -z "$lupdate" ]; then
  echo "lupdate not found: run scripts/install-deps.sh (Debian package qt6-l10n-tools)" >&2
  exit 2
fi

for language in "$@"; do
  [ -e "$ts_dir/jotpad_$language.ts" ] || NEW_LANGUAGES="$NEW_LANGUAGES $language"
done

# The program's sources: every folder but the tests, benchmarks, fuzzers and builds.
list=$(mktemp)
trap 'rm -f "$list"' EXIT
cd "$root"
find . \( -path ./tests -o -path ./bench -o -path ./fuzz -o -path ./setup -o -path './build*' \
          -o -path ./.git -o -path ./dist \) -prune -o \
       \( -name '*.cpp' -o -name '*.h' \) -type f -print | sort > "$list"

for language in $NEW_LANGUAGES; do
  "$lupdate" -silent -I . -locations none -no-obsolete -target-language "$language" \
             @"$list" -ts "$ts_dir/jotpad_$language.ts"
done
for ts in "$ts_dir"/jotpad_*.ts; do
  [ -e "$ts" ] || continue
  "$lupdate" -silent -I . -locations none -no-obsolete @"$list" -ts "$ts"
done
