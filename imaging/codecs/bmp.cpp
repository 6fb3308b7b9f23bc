#include "imaging/codecs/bmp_internal.h"

#include "imaging/codecs/byte_reader.h"
#include "imaging/codecs/codecs.h"
#include "imaging/codecs/pixel_rows.h"
#include "imaging/error.h"
#include "imaging/file_io.h"
#include "imaging/read_control.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace imaging {
namespace bmp_detail {
namespace {

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;

constexpr std::uint32_t kCoreHeaderSize = 12;

// One colour channel of a 16- or 32-bit pixel, described by a contiguous mask.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint64_t maximum = 0;  // the largest value the masked bits hold; 0 for an empty mask

    // The channel's value scaled to 0..255: value x 255 / maximum, rounded to nearest.
    unsigned Value(std::uint32_t pixel) const
    {
        if (maximum == 0)
            return 0;
        const std::uint64_t v = (pixel & mask) >> shift;
        return unsigned((v * 255 + maximum / 2) / maximum);
    }
};

Channel MakeChannel(std::uint32_t mask, int bitCount, const ByteReader& in)
{
    Channel channel;
    if (mask == 0)
        return channel;
    if (bitCount == 16 && mask > 0xFFFF)
        in.Fail();
    channel.mask = mask;
    channel.shift = std::countr_zero(mask);
    const std::uint32_t bits = mask >> channel.shift;
    // A mask must be one run of bits, otherwise its value has no meaning as a level.
    if ((std::uint64_t(bits) & (std::uint64_t(bits) + 1)) != 0)
        in.Fail();
    channel.maximum = bits;
    return channel;
}

std::uint64_t RowStride(std::int64_t width, int bitCount)
{
    return ((std::uint64_t(width) * std::uint64_t(bitCount) + 31) / 32) * 4;
}

void DecodeUncompressed(ByteSpan dib, const DibHeader& header, Image& image, const ByteReader& in)
{
    const std::uint64_t stride = RowStride(header.width, header.bitCount);

    const std::uint32_t defaultMasks16[3] = {0x7C00, 0x03E0, 0x001F};
    const std::uint32_t defaultMasks32[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    const std::uint32_t* masks = header.bitFields ? header.masks
                                 : header.bitCount == 16 ? defaultMasks16
                                                         : defaultMasks32;
    Channel red, green, blue;
    if (header.bitCount == 16 || header.bitCount == 32) {
        red = MakeChannel(masks[0], header.bitCount, in);
        green = MakeChannel(masks[1], header.bitCount, in);
        blue = MakeChannel(masks[2], header.bitCount, in);
    }

    const int width = image.Width();
    const std::vector<Pixel>& palette = header.palette;
    // Blue, green, red and alpha bytes, as a Pixel holds them in memory: rows are copied whole.
    const bool plain32 = header.bitCount == 32 && red.mask == 0x00FF0000 && green.mask == 0x0000FF00 &&
                         blue.mask == 0x000000FF;
    for (int r = 0; r < image.Height(); ++r) {
        if (r % 64 == 0) ReadCheckpoint(std::uint64_t(r), std::uint64_t(image.Height()));
        const std::uint8_t* src = dib.data() + header.pixelOffset + std::uint64_t(r) * stride;
        // Rows are stored bottom-up unless the height was negative.
        Pixel* dst = image.Row(header.topDown ? r : image.Height() - 1 - r);
        ReleaseFileBytesBefore(src);
        if (plain32) {
            std::memcpy(dst, src, std::size_t(width) * sizeof(Pixel));
            continue;
        }
        if (header.bitCount == 8) {
            if (!IndexesToPixels(src, std::size_t(width), palette.data(), palette.size(), dst))
                in.Fail();
            continue;
        }
        switch (header.bitCount) {
        case 1:
        case 4:
        case 8: {
            const int bits = header.bitCount;
            const unsigned perByte = 8u / unsigned(bits);
            const unsigned valueMask = (1u << bits) - 1;
            for (int x = 0; x < width; ++x) {
                const unsigned byte = src[unsigned(x) / perByte];
                const unsigned shift = 8u - unsigned(bits) * (unsigned(x) % perByte + 1);
                const unsigned index = (byte >> shift) & valueMask;
                if (index >= palette.size())
                    in.Fail();
                dst[x] = palette[index];
            }
            break;
        }
        case 16:
            for (int x = 0; x < width; ++x) {
                const std::uint32_t v = std::uint32_t(src[2 * x]) | (std::uint32_t(src[2 * x + 1]) << 8);
                dst[x] = MakePixel(red.Value(v), green.Value(v), blue.Value(v));
            }
            break;
        case 24:
            BgrToPixels(src, std::size_t(width), dst);
            break;
        case 32:
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = src + 4 * x;
                const std::uint32_t v = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                                        (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
                // The fourth byte is the alpha, whatever the masks say about the colours.
                dst[x] = MakePixel(red.Value(v), green.Value(v), blue.Value(v), p[3]);
            }
            break;
        default:
            in.Fail();
        }
    }
}

// RLE8 and RLE4. The picture starts as colour 0 of the table, which is what pixels skipped by a
// delta or left after an early end of bitmap show. A run that passes the end of its row is cut
// there and the stream read on: common writers (ImageMagick among them) encode each row with its
// padding, so their runs end a few pixels past the row. Every write is checked against the row
// and the picture, so a hostile stream can only fail, never write outside the image. Without an
// image the stream is only checked, so that a damaged file fails before its picture is allocated.
// Each pixel is written at most once, so the work is the stream's length plus the picture's size.
void DecodeRle(ByteSpan dib, const DibHeader& header, Image* image, const std::string& failure)
{
    const std::vector<Pixel>& palette = header.palette;
    ByteReader bounds(dib, failure);
    if (palette.empty() || header.pixelOffset > dib.size())
        bounds.Fail();

    ByteReader in(dib.subspan(std::size_t(header.pixelOffset)), failure);
    const bool rle8 = header.compression == kRle8;
    const std::int64_t width = header.width;
    const std::int64_t height = header.height;
    std::int64_t x = 0;
    std::int64_t y = 0;  // counted from the bottom row
    auto put = [&](unsigned index) {
        if (index >= palette.size())
            in.Fail();
        if (image && x < width)
            image->Row(int(height - 1 - y))[x] = palette[index];
        ++x;
    };
    auto checkRun = [&] {
        if (y >= height)
            in.Fail();
    };
    auto nextRow = [&] {
        x = 0;
        ++y;
        if (image && y % 64 == 0) ReadCheckpoint(std::uint64_t(y), std::uint64_t(height));
    };

    for (;;) {
        if (in.AtEnd()) {
            // A stream may stop without an end-of-bitmap once every row is done.
            if (y >= height)
                return;
            in.Fail();
        }
        const unsigned count = in.U8();
        const unsigned value = in.U8();
        if (count > 0) {
            checkRun();
            for (unsigned i = 0; i < count; ++i)
                put(rle8 ? value : (i % 2 == 0 ? value >> 4 : value & 0x0F));
            continue;
        }
        switch (value) {
        case 0:  // end of line
            nextRow();
            break;
        case 1:  // end of bitmap
            return;
        case 2: {  // delta: move right and up
            const unsigned dx = in.U8();
            const unsigned dy = in.U8();
            x = std::min(x, width) + dx;
            y += dy;
            if (x > width || y >= height)
                in.Fail();
            break;
        }
        default: {  // absolute run of `value` pixels, padded to a 16-bit boundary
            checkRun();
            const std::size_t bytes = rle8 ? value : (value + 1) / 2;
            const auto data = in.Take(bytes);
            for (unsigned i = 0; i < value; ++i)
                put(rle8 ? data[i] : (i % 2 == 0 ? data[i / 2] >> 4 : data[i / 2] & 0x0F));
            if (bytes % 2 != 0 && !in.AtEnd())
                in.Skip(1);
            break;
        }
        }
    }
}

}  // namespace

DibHeader ReadDibHeader(ByteSpan dib, DibKind kind, std::optional<std::uint64_t> pixelOffset,
                        const std::string& failure)
{
    ByteReader in(dib, failure);
    DibHeader header;
    header.headerSize = in.U32LE();
    const std::uint32_t size = header.headerSize;
    std::int64_t storedHeight = 0;
    std::uint32_t colorsUsed = 0;
    std::size_t entrySize = 4;
    bool os2 = false;
    bool masksInHeader = false;

    if (size == kCoreHeaderSize) {
        // OS/2 1.x: 16-bit unsigned dimensions, colour table of 3-byte entries, no compression.
        header.width = in.U16LE();
        storedHeight = in.U16LE();
        in.U16LE();  // planes
        header.bitCount = in.U16LE();
        entrySize = 3;
    } else if ((size >= 16 && size <= 64 && size % 2 == 0) || size == 108 || size == 124) {
        // Windows headers of 40, 52, 56, 108 and 124 bytes; any other size up to 64 is an OS/2
        // 2.x header, which shares the first fields and may stop after any of them (its fields
        // are 16 or 32 bits, so its size is even).
        os2 = size != 40 && size != 52 && size != 56 && size <= 64;
        ByteReader fields(in.At(0, size), failure);
        fields.Skip(4);
        header.width = fields.I32LE();
        storedHeight = fields.I32LE();
        fields.U16LE();  // planes
        header.bitCount = fields.U16LE();
        if (size >= 20)
            header.compression = fields.U32LE();
        if (size >= 36) {
            fields.Seek(32);
            colorsUsed = fields.U32LE();
        }
        if (!os2 && size >= 52) {
            masksInHeader = true;
            fields.Seek(40);
            for (std::uint32_t& mask : header.masks)
                mask = fields.U32LE();
        }
        in.Seek(size);
    } else {
        in.Fail();
    }

    // Compression values 3 and 4 mean Huffman and 24-bit RLE in OS/2 headers; neither is read.
    // JPEG and PNG inside a bitmap (4 and 5) are not read either.
    const std::uint32_t c = header.compression;
    const int bits = header.bitCount;
    bool ok = false;
    if (c == kRgb)
        ok = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    else if (c == kRle8)
        ok = bits == 8;
    else if (c == kRle4)
        ok = bits == 4;
    else if ((c == kBitFields || c == kAlphaBitFields) && !os2)
        ok = bits == 16 || bits == 32;
    if (!ok)
        in.Fail();
    const bool rle = c == kRle8 || c == kRle4;

    if (header.width <= 0 || storedHeight == 0)
        in.Fail();
    if (storedHeight < 0) {
        // Top-down rows; run-length data is always bottom-up.
        if (rle || kind == DibKind::Icon)
            in.Fail();
        header.topDown = true;
        header.height = -storedHeight;
    } else {
        header.height = storedHeight;
    }
    if (kind == DibKind::Icon) {
        if (rle)
            in.Fail();
        // The stored height covers the picture and its AND mask.
        header.height /= 2;
        if (header.height == 0)
            in.Fail();
    }

    if (c == kBitFields || c == kAlphaBitFields) {
        header.bitFields = true;
        if (!masksInHeader) {
            for (std::uint32_t& mask : header.masks)
                mask = in.U32LE();
            if (c == kAlphaBitFields)
                in.U32LE();  // the alpha mask: the fourth byte of a 32-bit pixel is the alpha anyway
        }
    }

    const std::uint64_t paletteStart = in.Position();
    if (pixelOffset && (*pixelOffset < paletteStart || *pixelOffset > dib.size()))
        in.Fail();

    std::uint64_t entries = 0;
    if (bits <= 8) {
        const std::uint64_t full = std::uint64_t(1) << bits;
        entries = colorsUsed == 0 ? full : std::min<std::uint64_t>(colorsUsed, full);
        // A colour table that would run into the pixels is cut short; indexes past its end then
        // fail. This is how OS/2 1.x tables shorter than 2^bits are told apart.
        if (pixelOffset)
            entries = std::min<std::uint64_t>(entries, (*pixelOffset - paletteStart) / entrySize);
        const auto table = in.Take(entries * entrySize);
        header.palette.reserve(std::size_t(entries));
        for (std::uint64_t i = 0; i < entries; ++i) {
            const std::uint8_t* e = table.data() + i * entrySize;
            header.palette.push_back(MakePixel(e[2], e[1], e[0]));
        }
    } else if (!pixelOffset && colorsUsed != 0) {
        // A packed DIB of more than 8 bits may still carry a colour table; the pixels follow it.
        if (colorsUsed > in.Remaining() / entrySize)
            in.Fail();
        in.Skip(std::uint64_t(colorsUsed) * entrySize);
    }

    header.pixelOffset = pixelOffset ? *pixelOffset : in.Position();
    return header;
}

Image DecodeDib(ByteSpan dib, DibHeader& header, const std::string& failure)
{
    CheckImageSize(header.width, header.height);
    ByteReader in(dib, failure);
    if (header.compression == kRle8 || header.compression == kRle4) {
        DecodeRle(dib, header, nullptr, failure);
        // Filled with colour 0 as it is made: one pass over the picture, however little the
        // stream draws.
        Image image(int(header.width), int(header.height), header.palette[0]);
        DecodeRle(dib, header, &image, failure);
        return image;
    }
    // Every pixel must be in the file before the picture is allocated; the last row's padding
    // may be missing.
    const std::uint64_t stride = RowStride(header.width, header.bitCount);
    const std::uint64_t rowBytes = (std::uint64_t(header.width) * std::uint64_t(header.bitCount) + 7) / 8;
    const std::uint64_t height = std::uint64_t(header.height);
    if (header.pixelOffset > dib.size() || stride * (height - 1) + rowBytes > dib.size() - header.pixelOffset)
        in.Fail();
    header.pixelEnd = header.pixelOffset + stride * height;
    // Every row is written by the decoding below.
    Image image = Image::Uninitialised(int(header.width), int(header.height));
    DecodeUncompressed(dib, header, image, in);
    return image;
}

}  // namespace bmp_detail

namespace {

const std::string kBmpFailure = "Bitmap image is not valid";
constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dots per inch

}  // namespace

Image ReadBmp(ByteSpan file)
{
    ByteReader in(file, kBmpFailure);
    if (in.U8() != 'B' || in.U8() != 'M')
        in.Fail();
    in.U32LE();  // the file size, often wrong and never needed
    in.U32LE();  // reserved
    const std::uint32_t offBits = in.U32LE();
    if (offBits < kFileHeaderSize)
        in.Fail();
    const ByteSpan dib = file.subspan(kFileHeaderSize);
    bmp_detail::DibHeader header =
        bmp_detail::ReadDibHeader(dib, bmp_detail::DibKind::File, offBits - kFileHeaderSize, kBmpFailure);
    return bmp_detail::DecodeDib(dib, header, kBmpFailure);
}

Bytes WriteBmp(const Image& image)
{
    return EncodeInMemory(image, WriteBmp, kFileHeaderSize + kInfoHeaderSize + image.PixelCount() * 4);
}

void WriteBmp(const Image& image, ByteSink& sink)
{
    ImageRows rows(image);
    WriteBmp(rows, sink);
}

void WriteBmp(RowSource& image, ByteSink& sink)
{
    if (image.Empty())
        throw Error("Cannot write an empty picture as a bitmap");
    const std::uint32_t width = std::uint32_t(image.Width());
    const std::uint32_t height = std::uint32_t(image.Height());
    // At most 2^28 pixels of 4 bytes: the sizes fit in 32 bits.
    const std::uint32_t pixelBytes = width * height * 4;
    const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize;

    ByteWriter out;
    out.U8('B');
    out.U8('M');
    out.U32LE(offset + pixelBytes);
    out.U32LE(0);
    out.U32LE(offset);

    out.U32LE(kInfoHeaderSize);
    out.U32LE(width);
    out.U32LE(height);  // positive: rows bottom-up
    out.U16LE(1);       // planes
    out.U16LE(32);      // bits per pixel
    out.U32LE(0);       // BI_RGB
    out.U32LE(pixelBytes);
    out.U32LE(kPixelsPerMetre);
    out.U32LE(kPixelsPerMetre);
    out.U32LE(0);  // colours used
    out.U32LE(0);  // colours important

    sink.Write(out.Take());

    // Blue, green, red, alpha: the fourth byte carries the alpha so that a written picture reads
    // back with every channel intact. That is a Pixel's own layout in memory, so rows go out as
    // they are, bottom row first.
    static_assert(std::endian::native == std::endian::little);
    const int band = RowBandHeight(image.Width());
    std::vector<const Pixel*> rows(static_cast<std::size_t>(band));
    for (int end = image.Height(); end > 0; end -= band) {
        const int first = std::max(0, end - band);
        image.Band(first, end - first, rows.data());
        for (int i = end - first - 1; i >= 0; --i)
            sink.Write({reinterpret_cast<const std::uint8_t*>(rows[std::size_t(i)]), std::size_t(width) * sizeof(Pixel)});
    }
}

}  // namespace imaging
