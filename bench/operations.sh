#!/usr/bin/env bash
# Whole commands as a user runs them, on a 6000 x 4000 photograph-like picture: pixmend-batch
# against libvips (default threads) and ImageMagick, each reading and writing the same formats,
# timed by hyperfine, with each command's peak memory (/usr/bin/time -f %M). Every operation runs
# on TIFF; copy and a few operations run on BMP, JPEG and PNG too. Prints one table, with the ratio
# of our time to each peer's, then the in-memory figures of Google Benchmark (imaging_bench).
#   bench/operations.sh [RUNS]
# FORMATS="tif bmp jpg png" and OPS="copy invert ..." choose the rows; WORK=/dev/shm/x puts the
# files there (default: a new folder in /dev/shm, in memory, so that disks do not blur the figures).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-5}

source bench/peers.sh
base=${WORK:-$(mktemp -d /dev/shm/operations.XXXXXX)}
mkdir -p "$base"
w=$base
trap '[ -z "${WORK:-}" ] && rm -rf "$w"' EXIT

$magick samples/sample.png -resize '6000x4000!' -attenuate 0.5 +noise Gaussian -depth 8 -type TrueColor "$w/in.ppm"
$magick "$w/in.ppm" "$w/in.tif"
$magick "$w/in.ppm" -type TrueColorAlpha -define bmp:format=bmp4 "$w/in.bmp"
$magick "$w/in.ppm" -quality 90 "$w/in.jpg"
$magick "$w/in.ppm" "$w/in.png"
printf '3 3 32 0\n3 3 3\n3 8 3\n3 3 3\n' > "$w/blur.mat"
printf '3 3 8 0\n-1 -1 -1\n-1 16 -1\n-1 -1 -1\n' > "$w/sharpen.mat"

# name | pixmend-batch operations | vips command | ImageMagick options; IN and OUT stand for the files.
cases=(
  "copy||copy IN OUT|"
  "invert|invert|invert IN OUT|-negate"
  "grayscale|grayscale|colourspace IN OUT b-w|-colorspace Gray"
  "flip|flip|flip IN OUT vertical|-flip"
  "mirror|mirror|flip IN OUT horizontal|-flop"
  "rotate|rotate|rot IN OUT d90|-rotate 90"
  "blur|blur|conv IN OUT $w/blur.mat --precision integer|-define convolve:scale=! -morphology Convolve 3x3:3,3,3,3,8,3,3,3,3"
  "sharpen|sharpen|conv IN OUT $w/sharpen.mat --precision integer|-define convolve:scale=! -morphology Convolve 3x3:-1,-1,-1,-1,16,-1,-1,-1,-1"
  "brightness|brightness=40|linear IN OUT 1 40|-evaluate Add 15.7%"
  "contrast|contrast=60|linear IN OUT 1.23 ' -30'|-brightness-contrast 0x23"
  "border|border=100,100,100,100,FF0000|embed IN OUT 100 100 6200 4200 --extend white|-bordercolor red -border 100"
  "crop|crop=1500,1000,3000,2000|extract_area IN OUT 1500 1000 3000 2000|-crop 3000x2000+1500+1000 +repage"
  "resize-linear-half|resize=3000x2000,linear|resize IN OUT 0.5 --kernel linear|-filter Triangle -resize 3000x2000!"
  "resize-lanczos-half|resize=3000x2000,lanczos|resize IN OUT 0.5 --kernel lanczos3|-filter Lanczos -resize 3000x2000!"
  "resize-mitchell-grow|resize=9000x6000,mitchell|resize IN OUT 1.5 --kernel mitchell|-filter Mitchell -resize 9000x6000!"
)
formats=${FORMATS:-tif bmp jpg png}
# The operations run on every format but TIFF; TIFF runs them all.
other_ops=${OTHER_OPS:-copy invert blur resize-linear-half}

# Peak memory of one run of a command, in MB.
peak() { /usr/bin/time -f %M sh -c "$1" 2>&1 >/dev/null | tail -n 1 | awk '{ printf "%.0f", $1 / 1024 }'; }
# Mean time in ms of the command named $2 in hyperfine's CSV $1, and its processor time (user and
# system, all threads): on a busy machine the second says more than the first.
mean_ms() { awk -F, -v n="$2" 'NR > 1 && $1 == n { printf "%.0f", $2 * 1000 }' "$1"; }
cpu_ms() { awk -F, -v n="$2" 'NR > 1 && $1 == n { printf "%.0f", ($5 + $6) * 1000 }' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors; $runs runs a command"
table="| row | pixmend-batch ms (cpu) | vips ms (cpu) | ours/vips | ImageMagick ms (cpu) | ours/IM | peak MB ours / vips / IM |"$'\n'
table+="|---|---|---|---|---|---|---|"$'\n'
for f in $formats; do
  for c in "${cases[@]}"; do
    IFS='|' read -r name op vipsop magickop <<<"$c"
    if [ "$f" != tif ] && [[ " $other_ops " != *" $name "* ]]; then continue; fi
    # vips takes the JPEG quality as an option of the output file's name, which is not always last.
    quality=""; vipsout=$w/out-vips.$f
    if [ "$f" = jpg ]; then vipsout="$vipsout[Q=90]"; quality="-quality 90"; fi
    vipsop=${vipsop//IN/$w/in.$f}; vipsop=${vipsop//OUT/$vipsout}
    ours="$batch $w/in.$f $w/out-ours.$f $op"
    vips_="vips $vipsop"
    im="$magick $w/in.$f $magickop $quality $w/out-im.$f"
    hyperfine --warmup 1 --runs "$runs" --style none --export-csv "$w/row.csv" \
      -n ours "$ours" -n vips "$vips_" -n im "$im" >/dev/null 2>&1 || { echo "$f $name: a command failed"; continue; }
    t_ours=$(mean_ms "$w/row.csv" ours); t_vips=$(mean_ms "$w/row.csv" vips); t_im=$(mean_ms "$w/row.csv" im)
    c_ours=$(cpu_ms "$w/row.csv" ours); c_vips=$(cpu_ms "$w/row.csv" vips); c_im=$(cpu_ms "$w/row.csv" im)
    row="| $f $name | $t_ours ($c_ours) | $t_vips ($c_vips) | $(ratio "$t_ours" "$t_vips") | $t_im ($c_im) | $(ratio "$t_ours" "$t_im") | $(peak "$ours") / $(peak "$vips_") / $(peak "$im") |"
    echo "$row"
    table+="$row"$'\n'
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf '%s' "$table"

echo
echo "==== in memory (Google Benchmark, one thread of ours) ===="
build/bench/imaging_bench --benchmark_min_time=0.2 2>/dev/null || true
