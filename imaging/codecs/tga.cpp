// Truevision TGA: colour-mapped and grey-scale pictures of 8 bits per pixel and true-colour
// pictures of 15, 16, 24 or 32 bits per pixel, uncompressed or run-length encoded, in any of the
// four row and column orders. The writer makes an uncompressed 24-bit picture stored top-down.

#include "imaging/codecs/byte_reader.h"
#include "imaging/codecs/codecs.h"
#include "imaging/codecs/pixel_rows.h"
#include "imaging/file_io.h"
#include "imaging/error.h"
#include "imaging/read_control.h"

#include <cstdint>
#include <vector>

namespace imaging {

namespace {

const char* const kInvalid = "Not supported or invalid TGA-File";

enum ImageType : std::uint8_t {
    kMapped = 1,
    kTrueColour = 2,
    kGrey = 3,
    kMappedRle = 9,
    kTrueColourRle = 10,
    kGreyRle = 11,
};

constexpr std::uint8_t kTopDown = 0x20;
constexpr std::uint8_t kRightToLeft = 0x10;

// A 5-bit value widened to 8 bits by repeating its top bits: 0 stays 0 and 31 becomes 255.
unsigned Widen5(unsigned v) { return (v << 3) | (v >> 2); }

// A 16-bit pixel or map entry: x RRRRR GGGGG BBBBB, little-endian; the top bit is not alpha.
Pixel From555(std::uint16_t v)
{
    return MakePixel(Widen5((v >> 10) & 31), Widen5((v >> 5) & 31), Widen5(v & 31));
}

// One stored colour of 15, 16, 24 or 32 bits: blue, green, red, and a fourth byte that is dropped.
Pixel ReadColour(ByteReader& in, unsigned bits)
{
    if (bits == 15 || bits == 16)
        return From555(in.U16LE());
    auto b = in.Take(bits / 8);
    return MakePixel(b[2], b[1], b[0]);
}

}  // namespace

Image ReadTga(ByteSpan data)
{
    ByteReader in(data, kInvalid);
    unsigned idLength = in.U8();
    unsigned mapType = in.U8();
    unsigned type = in.U8();
    unsigned mapFirst = in.U16LE();
    unsigned mapLength = in.U16LE();
    unsigned mapBits = in.U8();
    in.Skip(4);  // x and y origin on the screen
    unsigned width = in.U16LE();
    unsigned height = in.U16LE();
    unsigned bits = in.U8();
    unsigned descriptor = in.U8();

    bool mapped = type == kMapped || type == kMappedRle;
    bool grey = type == kGrey || type == kGreyRle;
    bool trueColour = type == kTrueColour || type == kTrueColourRle;
    bool rle = type >= kMappedRle;
    if (!mapped && !grey && !trueColour)
        in.Fail();
    if (mapType > 1 || (mapped && mapType != 1))
        in.Fail();
    if ((mapped || grey) && bits != 8)
        in.Fail();
    if (trueColour && bits != 15 && bits != 16 && bits != 24 && bits != 32)
        in.Fail();
    if (width == 0 || height == 0)
        in.Fail();

    in.Skip(idLength);

    // A colour map may come with any image type; only colour-mapped pictures use it.
    std::vector<Pixel> map;
    if (mapType == 1) {
        if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
            in.Fail();
        if (std::uint64_t(mapLength) * ((mapBits + 7) / 8) > in.Remaining())
            in.Fail();
        map.resize(mapLength);
        for (Pixel& entry : map)
            entry = ReadColour(in, mapBits);
        if (mapped && map.empty())
            in.Fail();
    }

    const unsigned pixelBytes = (bits + 7) / 8;
    const std::uint64_t pixelCount = std::uint64_t(width) * height;
    // Before allocating, the data must be able to hold the picture: a run packet of
    // 1 + pixelBytes bytes gives at most 128 pixels.
    if (rle ? pixelCount > in.Remaining() / (1 + pixelBytes) * 128 + 128 : pixelCount * pixelBytes > in.Remaining())
        in.Fail();
    CheckImageSize(width, height);

    auto readPixel = [&]() -> Pixel {
        if (trueColour)
            return ReadColour(in, bits);
        unsigned v = in.U8();
        if (grey)
            return MakePixel(v, v, v);
        // The map's first entry stands for pixel value mapFirst.
        if (v < mapFirst || v - mapFirst >= map.size())
            in.Fail();
        return map[v - mapFirst];
    };

    // Every pixel is written below, or the read fails.
    Image image = Image::Uninitialised(int(width), int(height));
    const bool topDown = descriptor & kTopDown;
    const bool rightToLeft = descriptor & kRightToLeft;
    // Pixel number i of the file, in its stored order, goes to its place in the picture.
    auto put = [&](std::uint64_t i, Pixel p) {
        unsigned row = unsigned(i / width);
        unsigned column = unsigned(i % width);
        int y = int(topDown ? row : height - 1 - row);
        int x = int(rightToLeft ? width - 1 - column : column);
        image.At(x, y) = p;
    };

    if (!rle && trueColour && bits == 24 && !rightToLeft) {
        // Blue, green, red rows: converted a row at a time.
        for (unsigned row = 0; row < height; ++row) {
            if (row % 64 == 0) ReadCheckpoint(row, height);
            const auto bytes = in.Take(std::uint64_t(width) * 3);
            BgrToPixels(bytes.data(), width, image.Row(int(topDown ? row : height - 1 - row)));
            ReleaseFileBytesBefore(bytes.data());
        }
        return image;
    }
    const std::uint64_t band = 64 * std::uint64_t(width);
    if (!rle) {
        for (std::uint64_t i = 0; i < pixelCount; ++i) {
            if (i % band == 0) ReadCheckpoint(i, pixelCount);
            put(i, readPixel());
        }
        return image;
    }
    // Packets may run on from one row into the next, but never past the last pixel.
    std::uint64_t i = 0;
    std::uint64_t nextBand = 0;
    while (i < pixelCount) {
        if (i >= nextBand) {
            ReadCheckpoint(i, pixelCount);
            nextBand = i + band;
        }
        unsigned header = in.U8();
        unsigned count = (header & 0x7F) + 1;
        if (count > pixelCount - i)
            in.Fail();
        if (header & 0x80) {
            Pixel p = readPixel();
            for (unsigned k = 0; k < count; ++k)
                put(i++, p);
        } else {
            for (unsigned k = 0; k < count; ++k)
                put(i++, readPixel());
        }
    }
    return image;
}

Bytes WriteTga(const Image& image) { return EncodeInMemory(image, WriteTga, 18 + image.PixelCount() * 3); }

void WriteTga(const Image& image, ByteSink& sink)
{
    ImageRows rows(image);
    WriteTga(rows, sink);
}

void WriteTga(RowSource& image, ByteSink& sink)
{
    if (image.Width() > 0xFFFF || image.Height() > 0xFFFF)
        throw Error("A TGA file holds at most 65535 x 65535 pixels");
    ByteWriter out;
    out.U8(0);  // no image identification
    out.U8(0);  // no colour map
    out.U8(kTrueColour);
    out.Fill(5, 0);  // colour map first entry, length and entry size
    out.U16LE(0);    // x origin
    out.U16LE(0);    // y origin
    out.U16LE(std::uint16_t(image.Width()));
    out.U16LE(std::uint16_t(image.Height()));
    out.U8(24);
    out.U8(kTopDown);
    sink.Write(out.Take());
    WriteThreeByteRows(image, PixelsToBgr, sink);
}

}  // namespace imaging
