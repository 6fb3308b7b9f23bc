#!/usr/bin/env bash
# Decodes and encodes the same 24-megapixel JPEG and PNG with pixmend-batch, ImageMagick and
# libvips, side by side, and prints each peer's time relative to pixmend-batch.
#   bench/codecs.sh [RUNS]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-5}

source bench/peers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A photo-like 6000 x 4000 picture: smooth areas and edges from the sample, grain from noise.
$magick samples/sample.png -resize '6000x4000!' -attenuate 0.5 +noise Gaussian -quality 90 "$work/photo.jpg"
$magick "$work/photo.jpg" "$work/photo.png"
ls -l "$work"/photo.*

for format in jpg png; do
  echo
  echo "== decode and encode a 24-megapixel ${format^^} =="
  quality=""; vips_options=""
  [ "$format" = jpg ] && quality="-quality 90" && vips_options="[Q=90]"
  hyperfine --warmup 1 --runs "$runs" --export-markdown "$work/$format.md" \
    -n pixmend-batch "$batch $work/photo.$format $work/out-pixmend.$format" \
    -n imagemagick "$magick $work/photo.$format $quality $work/out-magick.$format" \
    -n vips "vips copy $work/photo.$format $work/out-vips.$format$vips_options"
  cat "$work/$format.md"
done
