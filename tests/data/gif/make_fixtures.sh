#!/bin/bash
# Makes the GIF fixtures from small pictures of few colours kept as lossless PNGs, so that every
# GIF decodes exactly to its source: a plain one, an interlaced one (13 rows, so every one of the
# four passes is short), one with a transparent colour, an animation whose second frame is the
# negative of the first, and one whose only frame is smaller than the screen and placed at an
# offset.
set -euo pipefail
cd "$(dirname "$0")"
IM=/usr/bin/convert-im6.q16
STRIP="-strip -define png:exclude-chunk=all"

$IM -size 20x13 xc:black -alpha on -channel R -fx "((i*3+j)%6)/5" -channel G -fx "(j%4)/3" \
    -channel B -fx "((i+j*2)%3)/2" +channel -alpha off -depth 8 $STRIP PNG24:source.png
# The same with every seventh pixel fully transparent.
$IM source.png -alpha on -channel A -fx "(i+j*3)%7==0?0:1" +channel -depth 8 $STRIP PNG32:source_alpha.png
# The part of the source that the offset frame shows.
$IM source.png -crop 8x6+0+0 +repage -depth 8 $STRIP PNG24:source_part.png

$IM source.png -strip plain.gif
$IM source.png -strip -interlace GIF interlaced.gif
$IM source_alpha.png -strip transparent.gif
$IM source.png \( source.png -negate \) -strip -loop 0 -delay 10 animated.gif
$IM source_part.png -strip -repage 20x13+5+3 offset.gif
