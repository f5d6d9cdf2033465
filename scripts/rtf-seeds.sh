#!/usr/bin/env bash
# Seeds for the RTF reader's fuzz target written by LibreOffice: every RTF
# file of the given folders (the corpus the reader's tests write) opened and
# saved again as RTF by LibreOffice, into OUTDIR. Without LibreOffice it says
# so and does nothing.
#   scripts/rtf-seeds.sh OUTDIR build/richtext/interchange/rtf_corpus
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 OUTDIR FOLDER..." >&2; exit 2; }
out=$1
shift
if ! command -v soffice >/dev/null 2>&1; then
    echo "LibreOffice (soffice) is not installed: no seeds written"
    exit 0
fi
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Files LibreOffice cannot open are left out, and so is a file it has not
# converted within RTF_SEEDS_TIMEOUT seconds (60 by default: LibreOffice
# has hung on a file); timeout ends its whole process group. A profile of
# its own keeps another running LibreOffice from taking the conversion over.
limit=${RTF_SEEDS_TIMEOUT:-60}
skipped=0
while IFS= read -r -d '' f; do
    status=0
    timeout --kill-after=10 "$limit" soffice -env:UserInstallation="file://$work/profile" \
        --headless --convert-to rtf --outdir "$work/out" "$f" </dev/null >/dev/null 2>&1 || status=$?
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        echo "skipped $f: LibreOffice did not convert it within $limit s"
        rm -f "$work/out/$(basename "$f")"
        skipped=$((skipped + 1))
    fi
done < <(find "$@" -maxdepth 1 -name '*.rtf' -print0)
n=0
for f in "$work"/out/*.rtf; do
    [ -e "$f" ] || continue
    cp "$f" "$out/lo_$(basename "$f")"
    n=$((n + 1))
done
echo "$n seeds written to $out, $skipped files skipped after the time-out"
