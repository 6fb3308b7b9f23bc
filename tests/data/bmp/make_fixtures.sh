#!/bin/bash
# Makes the bitmap fixtures of bmp_test.cpp. Each bitmap is converted by ImageMagick from a small
# plain-text PNM source kept beside it; the test decodes the bitmap and compares it with the
# source pixel by pixel. Sources meant for 16-bit bitmaps hold only values that a channel of that
# many bits represents exactly (level x 255 / maximum, rounded), so the comparison stays exact.
set -euo pipefail
cd "$(dirname "$0")"
IM=/usr/bin/convert-im6.q16

# source_ppm NAME WIDTH HEIGHT RBITS GBITS BBITS
# Writes NAME.ppm with varied colours; each channel holds levels of the given number of bits,
# as 8-bit values (level x 255 / maximum, rounded). The converter takes a value back to a level
# by rounding down, so only levels whose value was rounded up (or is exact) are used.
source_ppm() {
    local name=$1 w=$2 h=$3
    local bits=($4 $5 $6)
    {
        echo "P3"
        echo "$w $h"
        echo "255"
        for ((y = 0; y < h; y++)); do
            local line=""
            for ((x = 0; x < w; x++)); do
                for i in 0 1 2; do
                    local max=$(((1 << bits[i]) - 1))
                    local level=$(((x * (3 + 2 * i) + y * (5 + 4 * i) + 7 * i) % (max + 1)))
                    while (((level * 255) % max != 0 && (level * 255) % max * 2 < max)); do
                        level=$(((level + 1) % (max + 1)))
                    done
                    line+="$(((level * 255 + max / 2) / max)) "
                done
            done
            echo "$line"
        done
    } > "$name.ppm"
}

# indexed_ppm NAME WIDTH HEIGHT COLOURS RUN
# Writes NAME.ppm using COLOURS distinct colours; pixel (x, y) takes colour (x / RUN + 3y) mod
# COLOURS, so RUN > 1 gives horizontal runs for the run-length encoder.
indexed_ppm() {
    local name=$1 w=$2 h=$3 colours=$4 run=$5
    {
        echo "P3"
        echo "$w $h"
        echo "255"
        for ((y = 0; y < h; y++)); do
            local line=""
            for ((x = 0; x < w; x++)); do
                local i=$(((x / run + 3 * y) % colours))
                line+="$(((i * 53 + 20) % 256)) $(((i * 97 + 30) % 256)) $(((i * 151 + 60) % 256)) "
            done
            echo "$line"
        done
    } > "$name.ppm"
}

# An alpha picture of the same size as colours.ppm: every level from 0 to 255 appears.
alpha_pgm() {
    local name=$1 w=$2 h=$3
    {
        echo "P2"
        echo "$w $h"
        echo "255"
        for ((y = 0; y < h; y++)); do
            line=""
            for ((x = 0; x < w; x++)); do
                line+="$(((x * 37 + y * 101) % 256)) "
            done
            echo "$line"
        done
    } > "$name.pgm"
}

source_ppm colours 13 7 8 8 8
indexed_ppm colours256 13 7 40 1
source_ppm colours555 13 7 5 5 5
source_ppm colours565 13 7 5 6 5
source_ppm colours444 13 7 4 4 4
indexed_ppm colours16 11 5 16 1
indexed_ppm colours2 9 6 2 1
indexed_ppm runs 24 6 5 4
alpha_pgm alpha 13 7

# 24 bits with each header the converter writes: 40 bytes, OS/2 1.x 12 bytes, V5 124 bytes.
$IM colours.ppm -type TrueColor BMP3:rgb24.bmp
$IM colours.ppm -type TrueColor BMP2:core_rgb24.bmp
$IM colours.ppm -type TrueColor BMP:v5_rgb24.bmp
# Colour tables: 8, 4 and 1 bits, RGBQUAD and (OS/2 1.x) RGBTRIPLE entries.
$IM colours256.ppm -type Palette -compress None BMP3:pal8.bmp
$IM colours256.ppm -type Palette BMP2:core_pal8.bmp
$IM colours16.ppm -type Palette BMP3:pal4.bmp
$IM colours2.ppm -type Palette BMP3:pal1.bmp
# Run-length encoded 8-bit (the converter writes RLE8 for 4-bit pictures too).
$IM runs.ppm -type Palette -compress RLE BMP3:rle8.bmp
# 16 bits with bit fields in a V5 header. (With a 40-byte header the converter leaves out the
# masks that must follow it, so that variant is built by hand in the test.)
$IM colours555.ppm -define bmp:subtype=RGB555 BMP:rgb555.bmp
$IM colours565.ppm -define bmp:subtype=RGB565 BMP:rgb565.bmp
$IM colours444.ppm alpha.pgm -alpha off -compose CopyOpacity -composite -define bmp:subtype=ARGB4444 BMP:argb4444.bmp
# 32 bits with alpha: bit fields in a V5 header, and BI_RGB in a 40-byte header.
$IM colours.ppm alpha.pgm -alpha off -compose CopyOpacity -composite BMP:argb32.bmp
$IM colours.ppm alpha.pgm -alpha off -compose CopyOpacity -composite -define bmp3:alpha=true BMP3:rgba32.bmp
