#!/usr/bin/env bash
# Times printing a 10,000-row list with a library shape in every tenth row to PDF, as a
# whole process: bartally-cli print-pdf against LibreOffice's PDF export of the same list
# as a spreadsheet (bench/office-sample.py), in turn, RUNS times each after one warm-up;
# prints every run's wall time and the medians.
#   bench/pdf-vs-office.sh BUILD_DIR [RUNS]
# Needs soffice (libreoffice-calc-nogui), python3-openpyxl and poppler-utils.
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bin/make_sample" "$work/list.BTL" 10000 --shapes "$build/bin/SteelData.Smk" \
    --pictures "$work/pictures"
"$build/bin/bartally-cli" dump "$work/list.BTL" > "$work/list.tsv"
/usr/bin/python3 "$here/office-sample.py" "$work/list.tsv" "$work/pictures" "$work/list.xlsx"
mkdir -p "$work/home" "$work/office"
cp "$build/bin/MCEUDC.TTE" "$work/home/"

ours=(env BARTALLY_HOME="$work/home" "$build/bin/bartally-cli" print-pdf "$work/list.BTL"
    -o "$work/list.pdf")
office=(soffice -env:UserInstallation="file://$work/profile" --headless --convert-to pdf
    --outdir "$work/office" "$work/list.xlsx")

wall() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -n 1; }
"${ours[@]}" && "${office[@]}" >/dev/null 2>&1 # warm-up, and the office profile
a=() b=()
for _ in $(seq "$runs"); do
    a+=("$(wall "${ours[@]}")")
    b+=("$(wall "${office[@]}")")
done
pages_a=$(pdfinfo "$work/list.pdf" | awk '/^Pages:/ {print $2}')
pages_b=$(pdfinfo "$work/office/list.pdf" | awk '/^Pages:/ {print $2}')
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
ma=$(median "${a[@]}") mb=$(median "${b[@]}")
echo "bartally-cli print-pdf: ${a[*]} s; median $ma s, $pages_a pages"
echo "soffice --convert-to pdf: ${b[*]} s; median $mb s, $pages_b pages"
awk -v a="$ma" -v b="$mb" -v pa="$pages_a" -v pb="$pages_b" 'BEGIN {
    printf "pages per second: %.1f against %.1f, %.1f times as many\n", pa / a, pb / b, (pa / a) / (pb / b)
}'
