# Sourced by the make_fixtures.sh of the formats whose fixtures are converted from the same
# small source pictures: sets IM to ImageMagick 6, writes the sources into the temporary folder
# $src (removed on exit) and leaves the caller in its own fixture folder.
# The tests compute the same pixels themselves (tests/support/fixtures.h).
# colour.ppm: 9 x 5, with m = min(x, 5): red 30m+10, green 50y+5, blue (17my+3) mod 256
#   (the last four pixels of each row are equal, so run-length encoders make runs).
# few.ppm: 9 x 5, colour number (x + 2y) mod 12 of the table below (a 4-bit palette fits it,
#   and every value is a multiple of 17, so 4 bits per channel hold it exactly).
# grey.pgm: 9 x 5, grey 36m+9y with m = min(x, 5).
# grey16.pgm: 9 x 5, grey 17 * ((x + 3y) mod 16), so 4 bits hold it exactly.
# bilevel.pbm: 9 x 5, black where (x + y) mod 3 is 0, else white.
write_sources() {
    local dir=$1
    {
        echo "P3 9 5 255"
        for y in 0 1 2 3 4; do
            for x in 0 1 2 3 4 5 6 7 8; do
                m=$((x < 5 ? x : 5))
                echo "$((30 * m + 10)) $((50 * y + 5)) $(((17 * m * y + 3) % 256))"
            done
        done
    } > "$dir/colour.ppm"
    local table=("255 0 0" "0 255 0" "0 0 255" "255 255 0" "0 255 255" "255 0 255"
                 "136 68 34" "34 68 136" "17 204 85" "238 238 238" "0 0 0" "102 102 102")
    {
        echo "P3 9 5 255"
        for y in 0 1 2 3 4; do
            for x in 0 1 2 3 4 5 6 7 8; do
                echo "${table[$(((x + 2 * y) % 12))]}"
            done
        done
    } > "$dir/few.ppm"
    {
        echo "P2 9 5 255"
        for y in 0 1 2 3 4; do
            for x in 0 1 2 3 4 5 6 7 8; do
                m=$((x < 5 ? x : 5))
                echo "$((36 * m + 9 * y))"
            done
        done
    } > "$dir/grey.pgm"
    {
        echo "P2 9 5 255"
        for y in 0 1 2 3 4; do
            for x in 0 1 2 3 4 5 6 7 8; do
                echo "$((17 * ((x + 3 * y) % 16)))"
            done
        done
    } > "$dir/grey16.pgm"
    {
        echo "P1 9 5"
        for y in 0 1 2 3 4; do
            for x in 0 1 2 3 4 5 6 7 8; do
                if (((x + y) % 3 == 0)); then echo 1; else echo 0; fi
            done
        done
    } > "$dir/bilevel.pbm"
}

IM=/usr/bin/convert-im6.q16
here=$(cd "$(dirname "$0")" && pwd)
src=$(mktemp -d)
trap 'rm -rf "$src"' EXIT
write_sources "$src"
cd "$here"
