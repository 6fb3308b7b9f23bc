#include "imaging/codecs/bmp_internal.h"
#include "imaging/codecs/byte_reader.h"
#include "imaging/codecs/codecs.h"
#include "imaging/error.h"
#include "imaging/read_control.h"

#include <algorithm>
#include <array>
#include <optional>

namespace imaging {
namespace {

const std::string kIcoFailure = "Icon image is not valid";
constexpr std::uint64_t kDirectoryEntrySize = 16;
constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

struct Entry {
    ByteSpan data;
    bool png = false;
    std::int64_t pixels = 0;
    int bits = 0;
    std::optional<bmp_detail::DibHeader> dib;
};

bool IsPng(ByteSpan data)
{
    return data.size() >= kPngSignature.size() && std::equal(kPngSignature.begin(), kPngSignature.end(), data.begin());
}

// Size and bits per pixel of an embedded PNG, from its IHDR chunk.
void MeasurePng(Entry& entry, const ByteReader& file)
{
    ByteReader in(entry.data, kIcoFailure);
    in.Skip(kPngSignature.size());
    if (in.U32BE() != 13)
        file.Fail();
    const auto type = in.Take(4);
    if (!std::equal(type.begin(), type.end(), "IHDR"))
        file.Fail();
    const std::uint32_t width = in.U32BE();
    const std::uint32_t height = in.U32BE();
    const unsigned depth = in.U8();
    const unsigned colourType = in.U8();
    unsigned samples = 0;
    switch (colourType) {
    case 0: samples = 1; break;
    case 2: samples = 3; break;
    case 3: samples = 1; break;
    case 4: samples = 2; break;
    case 6: samples = 4; break;
    default: file.Fail();
    }
    // PNG sizes are at most 2^31 - 1 a side; larger ones are damage, and would overflow the product.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        file.Fail();
    entry.pixels = std::int64_t(width) * std::int64_t(height);
    entry.bits = int(depth * samples);
}

// The AND mask follows the colour pixels: 1 bit per pixel, rows bottom-up, padded to 4 bytes;
// a set bit marks a transparent pixel.
void ApplyAndMask(const Entry& entry, Image& image, const ByteReader& file)
{
    const std::uint64_t width = std::uint64_t(image.Width());
    const std::uint64_t height = std::uint64_t(image.Height());
    const std::uint64_t stride = ((width + 31) / 32) * 4;
    const std::uint64_t start = entry.dib->pixelEnd;
    if (start > entry.data.size() || stride * height > entry.data.size() - start)
        file.Fail();
    for (int r = 0; r < image.Height(); ++r) {
        if (r % 64 == 0) ReadCheckpoint(std::uint64_t(r), height);
        const std::uint8_t* bits = entry.data.data() + start + std::uint64_t(r) * stride;
        Pixel* row = image.Row(image.Height() - 1 - r);
        for (int x = 0; x < image.Width(); ++x) {
            const bool transparent = (bits[x / 8] >> (7 - x % 8)) & 1;
            row[x] = transparent ? row[x] & 0x00FFFFFFu : row[x] | 0xFF000000u;
        }
    }
}

}  // namespace

Image ReadIco(ByteSpan file)
{
    ByteReader in(file, kIcoFailure);
    const std::uint16_t reserved = in.U16LE();
    const std::uint16_t type = in.U16LE();
    const std::uint16_t count = in.U16LE();
    if (reserved != 0 || type != 1 || count == 0)
        in.Fail();
    const std::uint64_t directoryEnd = 6 + kDirectoryEntrySize * count;
    in.At(6, kDirectoryEntrySize * count);

    std::optional<Entry> best;
    for (unsigned i = 0; i < count; ++i) {
        in.Skip(8);  // width, height, colours, reserved, planes, bit count: the image's own header says
        const std::uint32_t size = in.U32LE();
        const std::uint32_t offset = in.U32LE();
        // An entry must lie in the file and after the directory.
        if (size == 0 || offset < directoryEnd || offset > file.size() || size > file.size() - offset)
            in.Fail();
        Entry entry;
        entry.data = file.subspan(offset, size);
        if (IsPng(entry.data)) {
            entry.png = true;
            MeasurePng(entry, in);
        } else {
            entry.dib = bmp_detail::ReadDibHeader(entry.data, bmp_detail::DibKind::Icon, std::nullopt, kIcoFailure);
            entry.pixels = entry.dib->width * entry.dib->height;
            entry.bits = entry.dib->bitCount;
        }
        // The most pixels, then the most bits per pixel; the first of equals.
        if (!best || entry.pixels > best->pixels || (entry.pixels == best->pixels && entry.bits > best->bits))
            best = std::move(entry);
    }

    if (best->png)
        return ReadPng(best->data);

    Image image = bmp_detail::DecodeDib(best->data, *best->dib, kIcoFailure);
    if (best->dib->bitCount == 32) {
        const bool anyAlpha =
            std::any_of(image.Pixels().begin(), image.Pixels().end(), [](Pixel p) { return Alpha(p) != 0; });
        // An icon whose alpha bytes are all 0 was made without alpha: its mask says what shows.
        if (anyAlpha)
            return image;
    }
    ApplyAndMask(*best, image, in);
    return image;
}

}  // namespace imaging
