#pragma once

// Device-independent bitmap decoding shared by the bitmap reader (a DIB after a 14-byte file
// header) and the icon reader (DIBs stored whole inside an icon file, followed by their mask).

#include "imaging/codecs/codecs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace imaging::bmp_detail {

enum class DibKind {
    File,  // a bitmap file: any header, any supported compression, either row order
    Icon,  // an icon entry: the stored height covers the picture and its AND mask
};

struct DibHeader {
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // of the picture, always positive
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = 0;
    bool bitFields = false;        // masks below apply to 16- and 32-bit pixels
    std::uint32_t masks[3] = {};   // red, green, blue
    std::vector<Pixel> palette;    // opaque colours, for 1, 4 and 8 bits
    std::uint64_t pixelOffset = 0; // where the pixel data starts, from the start of the DIB
    std::uint64_t pixelEnd = 0;    // where uncompressed pixel data ends (set by DecodeDib)
};

// Reads and checks the information header, the masks and the colour table at the start of dib.
// pixelOffset is where the pixel data starts when something else says so (the file header of a
// bitmap); without it the pixels follow the colour table, as in a packed DIB. Throws Error with
// failure for anything damaged or unsupported. Does not check the picture size.
DibHeader ReadDibHeader(ByteSpan dib, DibKind kind, std::optional<std::uint64_t> pixelOffset,
                        const std::string& failure);

// Decodes the pixels described by header. A 32-bit DIB keeps its fourth byte as alpha; every
// other depth gives alpha 255. Checks the size with CheckImageSize before allocating; sets
// header.pixelEnd for uncompressed data.
Image DecodeDib(ByteSpan dib, DibHeader& header, const std::string& failure);

}  // namespace imaging::bmp_detail
