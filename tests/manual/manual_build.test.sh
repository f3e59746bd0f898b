#!/usr/bin/env bash
# The manual built as tools/manual/build builds it, on the test cluster: every
# picture the program's own, every figure of the worked example filled in, a
# PDF with its Cyrillic text and its fonts embedded. Needs the environment of
# ./test and VEKS_BUILD_DIR.
set -euo pipefail

# shellcheck source=tests/db/fixtures/tap.sh
source "$VEKS_SOURCE_DIR/tests/db/fixtures/tap.sh"
manual=$VEKS_BUILD_DIR/manual
start=$SECONDS
status=0
VEKS_BUILD_DIR=$VEKS_BUILD_DIR "$VEKS_SOURCE_DIR/tools/manual/build" >"$manual.log" 2>&1 || status=$?
check "the manual builds (log: $manual.log)" 0 "$status"
echo "# built in $((SECONDS - start)) s"
[ "$status" = 0 ] || { cat "$manual.log"; tap_finish; exit 1; }

html=$manual/html/index.html
missing=$(grep -o 'src="images/[^"]*"' "$html" | sed 's/^src="//; s/"$//' | while read -r image; do
    [ -s "$manual/html/$image" ] || echo "$image"
done)
check "every picture of the help window is there" "" "$missing"
check "each picture is one the program took" "" \
    "$(cd "$manual/html/images" && for f in *.png; do [ -e "$manual/shots/$f" ] || echo "$f"; done)"
mass=$(sed -n 's/^mass=//p' "$manual/shots/example.txt")
check "the worked example shows the preset mass the program calculated" yes \
    "$(grep -q "<strong>$mass кг</strong>" "$html" && echo yes || echo "no ($mass)")"

pdf=$manual/veks-manual.pdf
text=$(pdftotext -layout "$pdf" -)
for heading in "Руководство оператора" "Назначение программы" "Условия выполнения программы" \
    "Выполнение программы" "Сообщения оператору" "Заданный вес"; do
    check "the PDF reads \"$heading\"" yes "$(grep -q "$heading" <<<"$text" && echo yes || echo no)"
done
pages=$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
check "the PDF has its pages" yes "$([ "$pages" -ge 30 ] && echo yes || echo "no ($pages)")"
check "every font of the PDF is embedded" "" "$(pdffonts "$pdf" | tail -n +3 | awk '$(NF-4) != "yes"')"
pictures=$(pdfimages -list "$pdf" | tail -n +3 | wc -l)
check "the PDF holds the pictures" yes "$([ "$pictures" -ge 40 ] && echo yes || echo "no ($pictures)")"
tap_finish
