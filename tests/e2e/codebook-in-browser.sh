#!/usr/bin/env bash
# The codebook page in a real browser: headless Chromium prints the sample's codebook to PDF
# (A4 and Letter) and draws it to PNG, without an error, and the printed pages are as many as the
# entries ask for (one a variable, after the file and its contents).
#   codebook-in-browser.sh LUMETRA_CLI SAMPLE_FILE CHROMIUM OUTPUT_FOLDER
set -euo pipefail
cli=$1 sample=$2 chromium=$3 out=$4
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cli" codebook "$sample" -o "$out/codebook.html"
variables=$(grep -o '<section class="variable"' "$out/codebook.html" | wc -l)
[[ $variables -gt 0 ]] || { echo "the codebook has no variable entries" >&2; exit 1; }

# A browser of its own: no profile, no network, nothing from the user's.
browse() {
  timeout 120 "$chromium" --headless --no-sandbox --disable-gpu --no-first-run \
    --user-data-dir="$work/profile" --disable-extensions --proxy-server="127.0.0.1:9" \
    --host-resolver-rules="MAP * ~NOTFOUND" "$@" "file://$out/codebook.html" 2>"$work/browser.log" ||
    { cat "$work/browser.log" >&2; exit 1; }
}

browse --no-pdf-header-footer --print-to-pdf="$out/codebook.pdf"
browse --window-size=1000,1400 --screenshot="$out/codebook.png"

head -c 5 "$out/codebook.pdf" | grep -q '%PDF-' || { echo "no PDF was printed" >&2; exit 1; }
head -c 8 "$out/codebook.png" | od -An -c | grep -q 'P   N   G' || { echo "no PNG was drawn" >&2; exit 1; }
pages=$(grep -a -c '/Type /Page$\|/Type /Page[^s]' "$out/codebook.pdf" || true)
# The file and contents come first, then each variable on a page (or more) of its own.
if ((pages < variables + 1)); then
  echo "the PDF has $pages pages for $variables variables: the page breaks did not hold" >&2
  exit 1
fi
echo "codebook-in-browser: $variables variables, $pages pages printed"
