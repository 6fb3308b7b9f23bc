#!/bin/bash
# Generates the TGA fixtures from small source pictures with known pixels (see tga_test.cpp).
# Run from anywhere; needs ImageMagick 6 (convert-im6.q16).
# The source pictures (colour.ppm, few.ppm, grey.pgm, grey16.pgm, bilevel.pbm) are described
# and written by ../fixture_sources.sh.
set -euo pipefail
source "$(dirname "$0")/../fixture_sources.sh"
# ImageMagick stores the rows in the order it holds them and only sets the descriptor's row-order
# bit from -orient, so the bottom-up files are made from the picture flipped upside down first.
for order in BottomLeft TopLeft; do
    o=$(echo $order | tr 'A-Z' 'a-z')
    flip=$([ $order = BottomLeft ] && echo -flip || true)
    $IM "$src/colour.ppm" -type TrueColor $flip -orient $order -compress None "truecolour24_$o.tga"
    $IM "$src/colour.ppm" -type TrueColor $flip -orient $order -compress RLE "truecolour24_${o}_rle.tga"
    $IM "$src/colour.ppm" -alpha set -type TrueColorAlpha $flip -orient $order -compress None "truecolour32_$o.tga"
    $IM "$src/colour.ppm" -alpha set -type TrueColorAlpha $flip -orient $order -compress RLE "truecolour32_${o}_rle.tga"
    $IM "$src/colour.ppm" -type Palette $flip -orient $order -compress None "palette_$o.tga"
    $IM "$src/colour.ppm" -type Palette $flip -orient $order -compress RLE "palette_${o}_rle.tga"
    $IM "$src/grey.pgm" -type Grayscale $flip -orient $order -compress None "grey_$o.tga"
    $IM "$src/grey.pgm" -type Grayscale $flip -orient $order -compress RLE "grey_${o}_rle.tga"
done
