#!/usr/bin/env bash
# Wall time of whole orbivant processes working headless: export to PNG, SVG and PDF, and the
# printed page to PDF, with --version as the bare start-up. Uses hyperfine when installed.
#   bench/orbivant_export_times.sh [path/to/orbivant]    (default: build/orbivant/orbivant)
set -euo pipefail
program=$(realpath "${1:-build/orbivant/orbivant}")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
runs=20
commands=("--export $out/p.png" "--export $out/p.svg" "--export $out/p.pdf"
          "--print-to $out/page.pdf" "--version")
if command -v hyperfine >/dev/null; then
  hyperfine --warmup 3 --runs "$runs" -N "${commands[@]/#/$program }"
else
  for arguments in "${commands[@]}"; do
    "$program" $arguments >/dev/null
    start=$(date +%s%N)
    for ((i = 0; i < runs; i++)); do "$program" $arguments >/dev/null; done
    end=$(date +%s%N)
    echo "orbivant $arguments: $(((end - start) / runs / 1000000)) ms per run ($runs runs)"
  done
fi
