#!/usr/bin/env bash
# Times each image operation on a 6000 x 4000 picture with pixmend-batch, libvips and ImageMagick,
# side by side in one run, single-threaded and with each tool's default threads. Every tool reads
# and writes its fastest uncompressed format (BMP for pixmend-batch, .v for vips, .ppm/.miff for
# ImageMagick), and a plain copy with each tool is timed too, so the cost of the operation itself
# is the difference. Finishes with the in-memory figures of Google Benchmark (imaging_bench),
# where BM_CopyImage is the floor: one pass over the pixels.
#   bench/operations.sh [RUNS]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-3}

source bench/peers.sh
w=$(mktemp -d)
trap 'rm -rf "$w"' EXIT

$magick samples/sample.png -resize '6000x4000!' -attenuate 0.5 +noise Gaussian -depth 8 -type TrueColor "$w/in.ppm"
$magick "$w/in.ppm" -type TrueColorAlpha -define bmp:format=bmp4 "$w/in.bmp"
vips copy "$w/in.ppm" "$w/in.v"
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

for threads in single default; do
  echo
  echo "==== $threads-threaded ===="
  for c in "${cases[@]}"; do
    IFS='|' read -r name op vipsop magickop <<<"$c"
    vipsop=${vipsop//IN/$w/in.v}; vipsop=${vipsop//OUT/$w/out.v}
    if [ "$threads" = single ]; then vipsenv="VIPS_CONCURRENCY=1"; limit="-limit thread 1"; else vipsenv=""; limit=""; fi
    echo
    echo "== $name =="
    hyperfine --warmup 1 --runs "$runs" --style basic \
      -n "pixmend-batch $name" "$batch $w/in.bmp $w/out.bmp $op" \
      -n "vips $name" "env $vipsenv vips $vipsop" \
      -n "imagemagick $name" "$magick $limit $w/in.ppm $magickop $w/out.ppm" 2>&1 \
      | grep -E '^(Benchmark|  Time|Summary|  [a-z].* ran|    [0-9])' || true
  done
done

echo
echo "==== in memory (Google Benchmark, one thread of ours) ===="
build/bench/imaging_bench --benchmark_min_time=0.2 2>/dev/null || true
