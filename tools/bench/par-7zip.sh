#!/bin/bash
# A pair of program builds of no file of this project's making, for
# kav_delta_bench: the x86-64 program 7zz of two versions Debian lists for
# its 7zip package (the two newest: a release and its security update),
# fetched with apt-get download and unpacked in OUT_DIR. Prints the two
# programs' paths, earlier first; without the network or the versions it
# prints why on standard error and nothing else, and ends well.
#   tools/bench/par-7zip.sh OUT_DIR
set -uo pipefail
out=${1:?usage: par-7zip.sh OUT_DIR}
mkdir -p "$out" && out=$(cd "$out" && pwd)
mapfile -t versiones < <(apt-cache madison 7zip 2>/dev/null | awk -F'|' '$3 ~ /Packages/ {gsub(/ /, "", $2); print $2}' |
    sort -u -V | tail -n 2)
if [ ${#versiones[@]} -ne 2 ]; then
    echo "par-7zip: Debian lists fewer than two versions of 7zip: the pair is skipped" >&2
    exit 0
fi
for v in "${versiones[@]}"; do
    dir=$out/$v
    if [ ! -x "$dir/usr/bin/7zz" ]; then
        rm -rf "$dir" && mkdir -p "$dir"
        if ! (cd "$dir" && apt-get download -q "7zip=$v" >/dev/null 2>&1); then
            echo "par-7zip: 7zip $v could not be downloaded (no network?): the pair is skipped" >&2
            exit 0
        fi
        dpkg-deb -x "$dir"/7zip_*.deb "$dir"
    fi
done
echo "$out/${versiones[0]}/usr/bin/7zz"
echo "$out/${versiones[1]}/usr/bin/7zz"
