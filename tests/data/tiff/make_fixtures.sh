#!/bin/bash
# Generates the TIFF fixtures from small source pictures with known pixels (see tiff_test.cpp).
# Run from anywhere; needs ImageMagick 6 (convert-im6.q16).
# The source pictures (colour.ppm, few.ppm, grey.pgm, grey16.pgm, bilevel.pbm) are described
# and written by ../fixture_sources.sh.
set -euo pipefail
source "$(dirname "$0")/../fixture_sources.sh"
for e in lsb msb; do
    endian="-define tiff:endian=$e"
    for compress in None RLE; do  # RLE is PackBits in TIFF
        c=$([ $compress = RLE ] && echo packbits || echo none)
        $IM "$src/colour.ppm" -type TrueColor $endian -compress $compress "rgb_${e}_$c.tif"
        $IM "$src/grey.pgm" -type Grayscale -depth 8 $endian -compress $compress "grey_${e}_$c.tif"
        $IM "$src/colour.ppm" -type Palette $endian -compress $compress "palette8_${e}_$c.tif"
        $IM "$src/few.ppm" -type Palette -depth 4 $endian -compress $compress "palette4_${e}_$c.tif"
        $IM "$src/bilevel.pbm" -type Bilevel $endian -compress $compress "bilevel_${e}_$c.tif"
    done
done
# 4-bit grey, and bilevel stored white-is-zero.
$IM "$src/grey16.pgm" -type Grayscale -depth 4 -compress None "grey4.tif"
$IM "$src/bilevel.pbm" -type Bilevel -depth 1 -define quantum:polarity=min-is-white -compress RLE "bilevel_whiteiszero.tif"
# Four samples (RGB with an alpha channel) and the planar layout.
$IM "$src/colour.ppm" -alpha set -type TrueColorAlpha -compress None "rgba.tif"
$IM "$src/colour.ppm" -type TrueColor -interlace Plane -compress RLE "rgb_planar.tif"
