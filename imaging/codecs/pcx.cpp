// ZSoft PCX version 5, run-length encoded: 24-bit colour as three 8-bit planes per line, or 256
// colours in one 8-bit plane with the palette at the end of the file. The writer makes the
// three-plane form.

#include "imaging/codecs/byte_reader.h"
#include "imaging/codecs/codecs.h"
#include "imaging/error.h"
#include "imaging/read_control.h"

#include <cstdint>
#include <vector>

namespace imaging {

namespace {

const char* const kError = "PCX Error";
const char* const kBadVersion = "Invalid PCX Version (Ver.5 needed)";

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kPaletteSize = 768;
constexpr std::uint8_t kPaletteMarker = 12;
constexpr std::uint8_t kRunMark = 0xC0;  // a byte with both top bits set starts a run
constexpr unsigned kLongestRun = 63;

// Decodes the run-length data line by line. A run may carry on past the end of a line (some
// writers let it); what is left of it then starts the next line.
class LineDecoder {
public:
    explicit LineDecoder(ByteSpan data) : in_(data, kError) {}

    void Next(std::vector<std::uint8_t>& line)
    {
        std::size_t filled = 0;
        while (filled < line.size()) {
            if (pending_ == 0) {
                std::uint8_t b = in_.U8();
                if ((b & kRunMark) == kRunMark) {
                    pending_ = b & kLongestRun;
                    value_ = in_.U8();
                } else {
                    pending_ = 1;
                    value_ = b;
                }
                continue;
            }
            line[filled++] = value_;
            --pending_;
        }
    }

private:
    ByteReader in_;
    unsigned pending_ = 0;
    std::uint8_t value_ = 0;
};

void EncodeRun(ByteWriter& out, std::uint8_t value, unsigned count)
{
    if (count > 1 || (value & kRunMark) == kRunMark)
        out.U8(std::uint8_t(kRunMark | count));
    out.U8(value);
}

}  // namespace

Image ReadPcx(ByteSpan data)
{
    ByteReader header(data, kError);
    auto h = header.Take(kHeaderSize);
    if (h[0] != 10)
        header.Fail();
    if (h[1] != 5)
        throw Error(kBadVersion);
    auto u16 = [&](std::size_t at) { return unsigned(h[at] | (h[at + 1] << 8)); };
    unsigned encoding = h[2];
    unsigned bitsPerPixel = h[3];
    unsigned xMin = u16(4), yMin = u16(6), xMax = u16(8), yMax = u16(10);
    unsigned planes = h[65];
    unsigned bytesPerLine = u16(66);
    if (encoding != 1 || bitsPerPixel != 8 || (planes != 1 && planes != 3))
        header.Fail();
    if (xMax < xMin || yMax < yMin)
        header.Fail();
    unsigned width = xMax - xMin + 1;
    unsigned height = yMax - yMin + 1;
    if (bytesPerLine < width)
        header.Fail();

    ByteSpan encoded = data.subspan(kHeaderSize);
    ByteSpan palette;
    if (planes == 1) {
        // The palette is the last 768 bytes, after the marker byte.
        if (data.size() < kHeaderSize + 1 + kPaletteSize || data[data.size() - kPaletteSize - 1] != kPaletteMarker)
            header.Fail();
        palette = data.subspan(data.size() - kPaletteSize);
        encoded = data.subspan(kHeaderSize, data.size() - kHeaderSize - kPaletteSize - 1);
    }
    // Two bytes give at most 63, so the data must be long enough for the lines before the picture
    // is allocated.
    std::vector<std::uint8_t> line(std::size_t(planes) * bytesPerLine);
    if (std::uint64_t(line.size()) * height > std::uint64_t(encoded.size()) * 32)
        header.Fail();
    CheckImageSize(width, height);

    Image image{int(width), int(height)};
    LineDecoder decoder(encoded);
    for (unsigned y = 0; y < height; ++y) {
        if (y % 64 == 0) ReadCheckpoint(y, height);
        decoder.Next(line);
        Pixel* out = image.Row(int(y));
        for (unsigned x = 0; x < width; ++x) {
            if (planes == 3) {
                out[x] = MakePixel(line[x], line[bytesPerLine + x], line[2 * std::size_t(bytesPerLine) + x]);
            } else {
                const std::uint8_t* c = palette.data() + 3 * std::size_t(line[x]);
                out[x] = MakePixel(c[0], c[1], c[2]);
            }
        }
    }
    return image;
}

Bytes WritePcx(const Image& image)
{
    const int width = image.Width();
    const int height = image.Height();
    if (width > 0xFFFF || height > 0x10000)
        throw Error("A PCX file holds at most 65535 x 65536 pixels");

    ByteWriter out;
    out.Reserve(kHeaderSize + std::size_t(width) * std::size_t(height) * 3);
    out.U8(10);  // ZSoft
    out.U8(5);   // version 5
    out.U8(1);   // run-length encoded
    out.U8(8);   // bits per pixel in each plane
    out.U16LE(0);
    out.U16LE(0);
    out.U16LE(std::uint16_t(width - 1));
    out.U16LE(std::uint16_t(height - 1));
    out.U16LE(72);      // horizontal dots per inch
    out.U16LE(72);      // vertical dots per inch
    out.Fill(48, 0);    // the 16-colour palette, unused by 24-bit pictures
    out.U8(0);          // reserved
    out.U8(3);          // planes: red, green, blue
    out.U16LE(std::uint16_t(width));  // bytes per line: the width, odd or not
    out.U16LE(1);       // palette information: colour
    out.Fill(kHeaderSize - out.Size(), 0);

    std::vector<std::uint8_t> plane(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        const Pixel* row = image.Row(y);
        for (int shift : {16, 8, 0}) {
            for (int x = 0; x < width; ++x)
                plane[std::size_t(x)] = std::uint8_t(row[x] >> shift);
            // Runs stay within one plane of one line.
            std::size_t x = 0;
            while (x < plane.size()) {
                unsigned count = 1;
                while (x + count < plane.size() && count < kLongestRun && plane[x + count] == plane[x])
                    ++count;
                EncodeRun(out, plane[x], count);
                x += count;
            }
        }
    }
    return out.Take();
}

}  // namespace imaging
