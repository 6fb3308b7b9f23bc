#!/bin/bash
# Makes the PNG fixtures: source pictures with known pixels (NetPBM PAM files, read by the test
# itself) and, from them, one PNG for each colour type, bit depth, transparency and interlacing
# variant. The test checks each PNG's header against the variant it stands for, so a change in
# ImageMagick's choices shows up as a failing test, not as a silently weaker one.
set -euo pipefail
cd "$(dirname "$0")"
IM=/usr/bin/convert-im6.q16
# No time stamps, so that the files come out the same every time; no background colour, which
# would take a palette entry and so a bigger bit depth than asked for.
KEEP="-define png:exclude-chunk=date,time,bKGD"

# Sources. i and j are the column and row; -fx gives 0..1 for each channel.
grey() {  # name size depth formula
    $IM -size "$2" xc:black -fx "$4" -colorspace Gray -depth "$3" "PAM:$1.pam"
}
grey "grey1" 9x5 8 "(i+j)%2"
grey "grey2" 7x5 8 "((i+2*j)%4)/3"
grey "grey4" 11x5 8 "((i+3*j)%16)/15"
grey "grey8" 16x9 8 "((i*16+j*7)%256)/255"
grey "grey16" 16x9 16 "((i*4099+j*977)%65536)/65535"
$IM -size 16x9 xc:black -fx "((i*16+j*7)%256)/255" -colorspace Gray \
    \( -size 16x9 xc:black -fx "((i*40+j*90)%256)/255" -colorspace Gray \) \
    -compose CopyOpacity -composite -depth 8 PAM:greyalpha8.pam
$IM -size 16x9 xc:black -fx "((i*4099+j*977)%65536)/65535" -colorspace Gray \
    \( -size 16x9 xc:black -fx "((i*1543+j*6007)%65536)/65535" -colorspace Gray \) \
    -compose CopyOpacity -composite -depth 16 PAM:greyalpha16.pam
rgb() {  # name size depth red green blue [alpha]
    local alpha=()
    if [ $# -ge 7 ]; then alpha=(-channel A -fx "$7"); fi
    $IM -size "$2" xc:black -alpha on -channel R -fx "$4" -channel G -fx "$5" -channel B -fx "$6" \
        "${alpha[@]}" +channel -depth "$3" "PAM:$1.pam"
    if [ $# -lt 7 ]; then $IM "PAM:$1.pam" -alpha off "PAM:$1.pam"; fi
}
rgb "rgb8" 16x12 8 "i/15" "j/11" "((i*3+j*5)%8)/7"
rgb "rgb16" 16x12 16 "((i*4099+j*977)%65536)/65535" "((i*1543+j*6007)%65536)/65535" "((i*301+j*7919)%65536)/65535"
rgb "rgba8" 16x12 8 "i/15" "j/11" "((i*3+j*5)%8)/7" "((i*40+j*90)%256)/255"
rgb "rgba16" 16x12 16 "((i*4099+j*977)%65536)/65535" "((i*1543+j*6007)%65536)/65535" "((i*301+j*7919)%65536)/65535" "((i*2311+j*113)%65536)/65535"
# Fully transparent or fully opaque: the kind of picture that is stored with a tRNS chunk. The
# transparent pixels are black and no opaque pixel is, so black can be the transparent key colour.
rgb "rgbkey" 16x12 8 "(i+j)%5==0?0:i/15" "(i+j)%5==0?0:j/11" "(i+j)%5==0?0:((i*3+j*5)%8)/7" "(i+j)%5==0?0:1"
$IM -size 16x9 xc:black -fx "(i+j)%4==0?0:((i*16+j*7)%256)/255" -colorspace Gray \
    \( -size 16x9 xc:black -fx "(i+j)%4==0?0:1" -colorspace Gray \) \
    -compose CopyOpacity -composite -depth 8 PAM:greykey.pam
# Few colours, for the palette depths.
rgb "colours2" 9x5 8 "(i+j)%2" "0.2" "1-(i+j)%2"
rgb "colours4" 7x5 8 "((i+2*j)%4)/3" "((i+2*j)%2)" "0.6"
rgb "colours16" 11x5 8 "((i+3*j)%16)/15" "((i+3*j)%4)/3" "1-((i+3*j)%16)/15"

png() {  # output source options...
    local out=$1 src=$2
    shift 2
    $IM "PAM:$src.pam" $KEEP "$@" "$out"
}
# Grey
png grey_1.png grey1 -define png:color-type=0 -define png:bit-depth=1
png grey_2.png grey2 -define png:color-type=0 -define png:bit-depth=2
png grey_4.png grey4 -define png:color-type=0 -define png:bit-depth=4
png grey_8.png grey8 -define png:color-type=0 -define png:bit-depth=8
png grey_16.png grey16 -define png:color-type=0 -define png:bit-depth=16
png grey_8_trns.png greykey -define png:color-type=0 -define png:bit-depth=8
# Grey with alpha
png greyalpha_8.png greyalpha8 -define png:color-type=4 -define png:bit-depth=8
png greyalpha_16.png greyalpha16 -define png:color-type=4 -define png:bit-depth=16
# Palette
png palette_1.png colours2 -define png:color-type=3 -define png:bit-depth=1
png palette_2.png colours4 -define png:color-type=3 -define png:bit-depth=2
png palette_4.png colours16 -define png:color-type=3 -define png:bit-depth=4
png palette_8.png rgb8 -define png:color-type=3 -define png:bit-depth=8
$IM "PAM:rgbkey.pam" $KEEP PNG8:palette_8_trns.png
# True colour
$IM "PAM:rgb8.pam" $KEEP PNG24:rgb_8.png
$IM "PAM:rgb16.pam" $KEEP PNG48:rgb_16.png
png rgb_8_trns.png rgbkey -define png:color-type=2 -define png:bit-depth=8
$IM "PAM:rgba8.pam" $KEEP PNG32:rgba_8.png
$IM "PAM:rgba16.pam" $KEEP PNG64:rgba_16.png
# Interlaced (Adam7), including a picture narrower than some passes and a packed depth
$IM "PAM:rgba8.pam" $KEEP -interlace PNG PNG32:rgba_8_adam7.png
$IM "PAM:rgb16.pam" $KEEP -interlace PNG PNG48:rgb_16_adam7.png
png palette_2_adam7.png colours4 -interlace PNG -define png:color-type=3 -define png:bit-depth=2
png grey_1_adam7.png grey1 -interlace PNG -define png:color-type=0 -define png:bit-depth=1
