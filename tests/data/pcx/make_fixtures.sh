#!/bin/bash
# Generates the PCX fixtures from small source pictures with known pixels (see pcx_test.cpp).
# Run from anywhere; needs ImageMagick 6 (convert-im6.q16).
# The source pictures (colour.ppm, few.ppm, grey.pgm, grey16.pgm, bilevel.pbm) are described
# and written by ../fixture_sources.sh.
set -euo pipefail
source "$(dirname "$0")/../fixture_sources.sh"
$IM "$src/colour.ppm" -type TrueColor "truecolour.pcx"
$IM "$src/colour.ppm" -type Palette "palette.pcx"
