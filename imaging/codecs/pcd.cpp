// Kodak Photo CD: the uncompressed Base image of 768 x 512 pixels in PhotoYCC, turned upright
// when the file marks it as portrait.

#include "imaging/codecs/codecs.h"
#include "imaging/error.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace imaging {

namespace {

const char* const kInvalid = "PCD: Invalid file";

constexpr std::size_t kBaseOffset = 0x30000;
constexpr int kBaseWidth = 768;
constexpr int kBaseHeight = 512;
// The Base image is stored as pairs of rows: the luma of both rows, then the two chroma rows at
// half resolution shared by each 2 x 2 block.
constexpr std::size_t kPairBytes = 2 * kBaseWidth + kBaseWidth;
constexpr std::size_t kBaseBytes = kPairBytes * (kBaseHeight / 2);

constexpr std::size_t kOrientationOffset = 72;
constexpr unsigned kLandscape = 8;

unsigned ToByte(double v)
{
    return unsigned(std::lround(std::clamp(v, 0.0, 255.0)));
}

// PhotoYCC to RGB:
//   L   = 1.3584 * Y
//   C1' = 2.2179 * (C1 - 156)
//   C2' = 1.8215 * (C2 - 137)
//   R = L + C2',  G = L - 0.194 * C1' - 0.509 * C2',  B = L + C1'
// each clamped to 0..255 and rounded to the nearest integer.
Pixel YccToRgb(unsigned y, unsigned c1, unsigned c2)
{
    double l = 1.3584 * y;
    double chroma1 = 2.2179 * (double(c1) - 156.0);
    double chroma2 = 1.8215 * (double(c2) - 137.0);
    return MakePixel(ToByte(l + chroma2), ToByte(l - 0.194 * chroma1 - 0.509 * chroma2), ToByte(l + chroma1));
}

}  // namespace

Image ReadPcd(ByteSpan file)
{
    if (file.size() < kBaseOffset + kBaseBytes)
        throw Error(kInvalid);

    Image base(kBaseWidth, kBaseHeight);
    for (int pair = 0; pair < kBaseHeight / 2; ++pair) {
        const std::uint8_t* p = file.data() + kBaseOffset + std::size_t(pair) * kPairBytes;
        const std::uint8_t* luma0 = p;
        const std::uint8_t* luma1 = p + kBaseWidth;
        const std::uint8_t* chroma1 = p + 2 * kBaseWidth;
        const std::uint8_t* chroma2 = chroma1 + kBaseWidth / 2;
        Pixel* row0 = base.Row(2 * pair);
        Pixel* row1 = base.Row(2 * pair + 1);
        for (int x = 0; x < kBaseWidth; ++x) {
            row0[x] = YccToRgb(luma0[x], chroma1[x / 2], chroma2[x / 2]);
            row1[x] = YccToRgb(luma1[x], chroma1[x / 2], chroma2[x / 2]);
        }
    }

    if ((file[kOrientationOffset] & 0x3F) == kLandscape)
        return base;
    // A portrait picture is stored lying on its side; it is stood up by a quarter turn clockwise:
    // the stored bottom-left corner becomes the top-left one.
    Image portrait(kBaseHeight, kBaseWidth);
    for (int y = 0; y < kBaseWidth; ++y)
        for (int x = 0; x < kBaseHeight; ++x)
            portrait.At(x, y) = base.At(y, kBaseHeight - 1 - x);
    return portrait;
}

}  // namespace imaging
