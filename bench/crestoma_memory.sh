#!/usr/bin/env bash
# Peak memory (resident set) and wall time of whole crestoma processes drawing a large mesh
# headless: the PDF export and the printed page written to a file, at grid 4000 by default.
#   bench/crestoma_memory.sh [path/to/crestoma] [grid]    (default: build/crestoma/crestoma 4000)
set -euo pipefail
program=$(realpath "${1:-build/crestoma/crestoma}")
grid=${2:-4000}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
formula='sin(x)*cos(y)'
for job in "--export $out/g.pdf" "--export $out/g.svg" "--export $out/g.png" \
           "--print-to $out/p.pdf"; do
  # GNU time: the peak resident set in KiB and the elapsed seconds.
  read -r kib seconds < <(QT_QPA_PLATFORM=offscreen /usr/bin/time -f '%M %e' \
    "$program" --function "$formula" --grid "$grid" $job 2>&1 >/dev/null | tail -n 1)
  file=${job#* }
  echo "crestoma --grid $grid ${job%% *} $(basename "$file"): $((kib / 1024)) MB peak," \
       "$seconds s, file $(( $(stat -c %s "$file") / 1024 / 1024 )) MB"
done
