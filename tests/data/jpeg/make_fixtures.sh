#!/bin/bash
# Makes the JPEG fixtures from one small photograph-like source kept as a lossless PNG: a baseline
# picture with each usual chroma sampling, a progressive one, a grey-scale one (with its grey PNG
# source) and an Adobe CMYK one, and for each the pixels ImageMagick decodes from it. The size is not a multiple of the 16-pixel block on purpose.
set -euo pipefail
cd "$(dirname "$0")"
IM=/usr/bin/convert-im6.q16
SAMPLE=../../../samples/sample.png
STRIP="-strip -define png:exclude-chunk=all"

$IM "$SAMPLE" -resize 45x31! -blur 0x0.7 -depth 8 $STRIP PNG24:source.png
$IM source.png -colorspace Gray -depth 8 $STRIP PNG:source_grey.png

$IM source.png -strip -quality 92 -sampling-factor 2x2 baseline_420.jpg
$IM source.png -strip -quality 92 -sampling-factor 2x1 baseline_422.jpg
$IM source.png -strip -quality 92 -sampling-factor 1x1 baseline_444.jpg
$IM source.png -strip -quality 92 -sampling-factor 2x2 -interlace Plane progressive.jpg
$IM source_grey.png -strip -quality 92 grey.jpg
$IM source.png -strip -quality 92 -colorspace CMYK cmyk.jpg

# What ImageMagick's own decoding (libjpeg underneath) makes of each file: the reader must agree
# with it closely, much more closely than with the source.
for f in baseline_420 baseline_422 baseline_444 progressive grey cmyk; do
    $IM "$f.jpg" -colorspace sRGB -depth 8 $STRIP PNG24:"$f.decoded.png"
done
