#!/bin/bash
# Makes the icon fixtures of ico_test.cpp from small plain-text PNM sources kept beside them; the
# test decodes each icon and compares it with its source pixel by pixel.
set -euo pipefail
cd "$(dirname "$0")"
IM=/usr/bin/convert-im6.q16

# A colourful 32 x 32 picture, and an alpha that is 0 outside a disc and varies inside it.
{
    echo "P3"; echo "32 32"; echo "255"
    for ((y = 0; y < 32; y++)); do
        line=""
        for ((x = 0; x < 32; x++)); do
            line+="$(((x * 7 + y * 3) % 256)) $(((x * 13 + y * 29 + 40) % 256)) $(((x * 31 + y * 5 + 90) % 256)) "
        done
        echo "$line"
    done
} > icon.ppm
{
    echo "P2"; echo "32 32"; echo "255"
    for ((y = 0; y < 32; y++)); do
        line=""
        for ((x = 0; x < 32; x++)); do
            if (((x - 16) * (x - 16) + (y - 16) * (y - 16) > 196)); then line+="0 "; else line+="$(((x * 8 + y * 3) % 255 + 1)) "; fi
        done
        echo "$line"
    done
} > icon_alpha.pgm

# The same size with 40 colours and an alpha of only 0 and 255, for an 8-bit entry whose
# transparency is its AND mask.
{
    echo "P3"; echo "32 32"; echo "255"
    for ((y = 0; y < 32; y++)); do
        line=""
        for ((x = 0; x < 32; x++)); do
            i=$(((x / 2 + 3 * y) % 40))
            line+="$(((i * 53 + 20) % 256)) $(((i * 97 + 30) % 256)) $(((i * 151 + 60) % 256)) "
        done
        echo "$line"
    done
} > palette.ppm
{
    echo "P2"; echo "32 32"; echo "255"
    for ((y = 0; y < 32; y++)); do
        line=""
        for ((x = 0; x < 32; x++)); do
            if (((x + y) % 5 == 0 || x < 3)); then line+="0 "; else line+="255 "; fi
        done
        echo "$line"
    done
} > palette_alpha.pgm

# Three 32-bit entries, 16, 24 and 32 pixels a side, the largest last.
$IM icon.ppm icon_alpha.pgm -alpha off -compose CopyOpacity -composite -define icon:auto-resize=16,24,32 multi.ico
# A 16 x 16 entry of 32 bits, then a 32 x 32 entry of 8 bits with an AND mask.
$IM palette.ppm palette_alpha.pgm -alpha off -compose CopyOpacity -composite -type PaletteAlpha -define icon:auto-resize=16,32 palette.ico

# A small PNG with alpha, and an icon whose only entry is that PNG file.
{
    echo "P3"; echo "5 3"; echo "255"
    echo "255 0 0  0 255 0  0 0 255  10 20 30  200 100 50"
    echo "0 0 0  255 255 255  1 2 3  90 80 70  60 50 40"
    echo "12 34 56  78 90 12  34 56 78  90 12 34  56 78 90"
} > entry.ppm
{
    echo "P2"; echo "5 3"; echo "255"
    echo "255 0 128 255 1"
    echo "255 255 255 64 255"
    echo "0 0 255 255 200"
} > entry_alpha.pgm
$IM entry.ppm entry_alpha.pgm -alpha off -compose CopyOpacity -composite PNG32:entry.png
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16)); }
size=$(stat -c %s entry.png)
{
    le16 0; le16 1; le16 1                       # reserved, type icon, one entry
    printf '\x05\x03\x00\x00'; le16 1; le16 32   # 5 x 3, no palette, 1 plane, 32 bits
    le32 "$size"; le32 22                        # the PNG file follows the directory
    cat entry.png
} > png_entry.ico
