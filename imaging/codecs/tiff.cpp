// TIFF: the first image directory of a file in either byte order, stored in strips that are
// uncompressed or PackBits-compressed, optionally with horizontal differencing. Bilevel, grey and
// palette pictures of 1, 4 or 8 bits per sample and RGB pictures of 8 bits per sample are read;
// the writer makes a baseline little-endian RGB file in one strip.

#include "imaging/codecs/byte_reader.h"
#include "imaging/codecs/codecs.h"
#include "imaging/error.h"
#include "imaging/read_control.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace imaging {

namespace {

const char* const kInvalid = "TIFF: Invalid file";
const char* const kBadVersion = "TIFF: Unsupported version";
const char* const kBadDimensions = "TIFF: Illegal image dimensions";
const char* const kBadBits = "TIFF: Unsupported Bits Per Sample";
const char* const kBadPhotometric = "TIFF: Unsupported photometric interpretation";
const char* const kBadCompression = "TIFF: Unsupported compression scheme";

enum Tag : std::uint16_t {
    kNewSubfileType = 254,
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kStripOffsets = 273,
    kSamplesPerPixel = 277,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kXResolution = 282,
    kYResolution = 283,
    kPlanarConfiguration = 284,
    kResolutionUnit = 296,
    kPredictor = 317,
    kColorMap = 320,
};

enum FieldType : std::uint16_t { kByte = 1, kShort = 3, kLong = 4, kRational = 5 };

enum Compression : std::uint32_t { kNoCompression = 1, kPackBits = 32773 };

enum Photometric : std::uint32_t { kWhiteIsZero = 0, kBlackIsZero = 1, kRgb = 2, kPalette = 3 };

// Size in bytes of one value of each field type; 0 for unknown types, whose entries are skipped.
unsigned TypeSize(std::uint16_t type)
{
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;    // BYTE, ASCII, SBYTE, UNDEFINED
    case 3: case 8: return 2;                    // SHORT, SSHORT
    case 4: case 9: case 11: case 13: return 4;  // LONG, SLONG, FLOAT, IFD
    case 5: case 10: case 12: return 8;          // RATIONAL, SRATIONAL, DOUBLE
    default: return 0;
    }
}

struct Entry {
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::uint64_t valueOffset = 0;  // where the values are in the file (inline or not)
};

class Directory {
public:
    Directory(const ByteReader& file, bool bigEndian) : file_(file), bigEndian_(bigEndian) {}

    // Only the tags the reader uses are kept, so that a directory of tens of thousands of entries
    // costs one step for each, not a search through all the others.
    void Add(std::uint16_t tag, const Entry& entry)
    {
        static constexpr std::uint16_t kUsed[] = {
            kImageWidth,   kImageLength,    kBitsPerSample, kCompression,          kPhotometric, kStripOffsets,
            kSamplesPerPixel, kRowsPerStrip, kStripByteCounts, kPlanarConfiguration, kPredictor, kColorMap,
        };
        if (std::find(std::begin(kUsed), std::end(kUsed), tag) == std::end(kUsed))
            return;
        for (const auto& known : entries_)
            if (known.first == tag)
                return;  // the first of duplicated tags counts
        entries_.emplace_back(tag, entry);
    }

    bool Has(std::uint16_t tag) const { return Find(tag) != nullptr; }

    // All values of an integer tag (BYTE, SHORT or LONG). The values must lie inside the file,
    // which also bounds how much is allocated for them.
    std::vector<std::uint32_t> Values(std::uint16_t tag) const
    {
        const Entry* entry = Find(tag);
        if (!entry)
            return {};
        if (entry->type != kByte && entry->type != kShort && entry->type != kLong)
            throw Error(kInvalid);
        unsigned size = TypeSize(entry->type);
        auto bytes = file_.At(entry->valueOffset, std::uint64_t(entry->count) * size);
        std::vector<std::uint32_t> values(entry->count);
        for (std::uint32_t i = 0; i < entry->count; ++i)
            values[i] = Decode(bytes.data() + std::size_t(i) * size, size);
        return values;
    }

    // The first value of an integer tag, or fallback when the tag is absent.
    std::uint32_t Value(std::uint16_t tag, std::uint32_t fallback) const
    {
        if (!Has(tag))
            return fallback;
        auto values = Values(tag);
        if (values.empty())
            throw Error(kInvalid);
        return values[0];
    }

    std::uint32_t Decode(const std::uint8_t* p, unsigned size) const
    {
        std::uint32_t v = 0;
        for (unsigned i = 0; i < size; ++i)
            v = bigEndian_ ? (v << 8) | p[i] : v | (std::uint32_t(p[i]) << (8 * i));
        return v;
    }

private:
    const Entry* Find(std::uint16_t tag) const
    {
        for (const auto& known : entries_)
            if (known.first == tag)
                return &known.second;
        return nullptr;
    }

    const ByteReader& file_;
    bool bigEndian_;
    std::vector<std::pair<std::uint16_t, Entry>> entries_;
};

// PackBits: a signed count byte n, then n + 1 literal bytes (n >= 0) or one byte repeated
// 1 - n times (n < 0); -128 does nothing. Runs are clipped at the end of out, and the strip
// must fill out completely.
void UnpackBits(std::span<const std::uint8_t> in, std::span<std::uint8_t> out)
{
    std::size_t i = 0;
    std::size_t o = 0;
    while (o < out.size()) {
        if (i >= in.size())
            throw Error(kInvalid);
        int n = static_cast<std::int8_t>(in[i++]);
        if (n >= 0) {
            std::size_t count = std::size_t(n) + 1;
            if (count > in.size() - i)
                throw Error(kInvalid);
            for (std::size_t k = 0; k < count && o < out.size(); ++k)
                out[o++] = in[i + k];
            i += count;
        } else if (n != -128) {
            if (i >= in.size())
                throw Error(kInvalid);
            std::uint8_t value = in[i++];
            for (int k = 0; k < 1 - n && o < out.size(); ++k)
                out[o++] = value;
        }
    }
}

// The samples of one stored row, each widened to a byte.
void UnpackSamples(const std::uint8_t* row, std::size_t count, unsigned bits, std::uint8_t* out)
{
    for (std::size_t i = 0; i < count; ++i) {
        switch (bits) {
        case 8: out[i] = row[i]; break;
        case 4: out[i] = std::uint8_t((row[i / 2] >> (i % 2 ? 0 : 4)) & 0x0F); break;
        default: out[i] = std::uint8_t((row[i / 8] >> (7 - i % 8)) & 1); break;
        }
    }
}

}  // namespace

Image ReadTiff(ByteSpan data)
{
    ByteReader file(data, kInvalid);
    auto magic = file.Take(2);
    bool bigEndian;
    if (magic[0] == 'I' && magic[1] == 'I')
        bigEndian = false;
    else if (magic[0] == 'M' && magic[1] == 'M')
        bigEndian = true;
    else
        throw Error(kInvalid);
    auto u16 = [&]() { return bigEndian ? file.U16BE() : file.U16LE(); };
    auto u32 = [&]() { return bigEndian ? file.U32BE() : file.U32LE(); };

    if (u16() != 42)
        throw Error(kBadVersion);
    file.Seek(u32());

    Directory dir(file, bigEndian);
    std::uint16_t entryCount = u16();
    if (std::uint64_t(entryCount) * 12 > file.Remaining())
        throw Error(kInvalid);
    for (unsigned i = 0; i < entryCount; ++i) {
        std::uint16_t tag = u16();
        Entry entry;
        entry.type = u16();
        entry.count = u32();
        std::size_t valueField = file.Position();
        std::uint32_t offset = u32();
        unsigned size = TypeSize(entry.type);
        if (size == 0)
            continue;
        // Values of up to four bytes sit in the entry itself, left-justified.
        entry.valueOffset = std::uint64_t(entry.count) * size <= 4 ? valueField : offset;
        dir.Add(tag, entry);
    }

    std::uint32_t width = dir.Value(kImageWidth, 0);
    std::uint32_t height = dir.Value(kImageLength, 0);
    if (width == 0 || height == 0)
        throw Error(kBadDimensions);
    CheckImageSize(width, height);

    std::uint32_t samplesPerPixel = dir.Value(kSamplesPerPixel, 1);
    if (samplesPerPixel == 0)
        throw Error(kInvalid);
    auto bitsList = dir.Has(kBitsPerSample) ? dir.Values(kBitsPerSample) : std::vector<std::uint32_t>{1};
    if (bitsList.empty())
        throw Error(kInvalid);
    unsigned bits = bitsList[0];
    for (std::uint32_t b : bitsList)
        if (b != bits)
            throw Error(kBadBits);
    if (bits != 1 && bits != 4 && bits != 8)
        throw Error(kBadBits);

    if (!dir.Has(kPhotometric))
        throw Error(kBadPhotometric);
    std::uint32_t photometric = dir.Value(kPhotometric, 0);
    if (photometric != kWhiteIsZero && photometric != kBlackIsZero && photometric != kRgb && photometric != kPalette)
        throw Error(kBadPhotometric);
    if (photometric == kRgb) {
        if (bits != 8)
            throw Error(kBadBits);
        if (samplesPerPixel < 3)
            throw Error(kInvalid);
    }

    std::uint32_t compression = dir.Value(kCompression, kNoCompression);
    if (compression != kNoCompression && compression != kPackBits)
        throw Error(kBadCompression);
    std::uint32_t predictor = dir.Value(kPredictor, 1);
    if (predictor != 1 && predictor != 2)
        throw Error(kBadCompression);

    // Extra samples (alpha and the like) are stored but skipped: only the first sample of a grey
    // or palette pixel and the first three of an RGB pixel are used.
    std::uint32_t planar = dir.Value(kPlanarConfiguration, 1);
    if (planar != 1 && planar != 2)
        throw Error(kInvalid);
    // Planar pictures keep each sample in its own set of strips; a chunky one has one set.
    unsigned planes = planar == 2 ? samplesPerPixel : 1;
    std::uint64_t samplesPerRow = std::uint64_t(width) * (planar == 2 ? 1 : samplesPerPixel);
    std::uint64_t rowBytes = (samplesPerRow * bits + 7) / 8;

    std::vector<std::uint8_t> colorMap;  // red, green, blue of each entry
    std::size_t paletteSize = 0;
    if (photometric == kPalette) {
        auto map = dir.Values(kColorMap);
        if (map.empty() || map.size() % 3 != 0)
            throw Error(kInvalid);
        paletteSize = map.size() / 3;
        colorMap.resize(paletteSize * 3);
        for (std::size_t i = 0; i < paletteSize; ++i)
            for (std::size_t c = 0; c < 3; ++c)
                colorMap[i * 3 + c] = std::uint8_t(map[c * paletteSize + i] >> 8);
    }

    std::uint64_t rowsPerStrip = dir.Value(kRowsPerStrip, 0xFFFFFFFFu);
    if (rowsPerStrip == 0)
        throw Error(kInvalid);
    if (rowsPerStrip > height)
        rowsPerStrip = height;
    std::uint64_t stripsPerPlane = (height + rowsPerStrip - 1) / rowsPerStrip;
    std::uint64_t stripCount = stripsPerPlane * planes;
    if (!dir.Has(kStripOffsets) || !dir.Has(kStripByteCounts))
        throw Error(kInvalid);
    auto offsets = dir.Values(kStripOffsets);
    auto counts = dir.Values(kStripByteCounts);
    if (offsets.size() < stripCount || counts.size() < stripCount)
        throw Error(kInvalid);

    // Every strip must lie inside the file, and the strips together must be able to hold the
    // picture; PackBits gives at most 64 bytes for every byte read. Strips may share bytes, so
    // the file's own size also caps what they can hold: the buffer below never outgrows it.
    std::uint64_t stored = 0;
    for (std::uint64_t s = 0; s < stripCount; ++s) {
        file.At(offsets[s], counts[s]);
        stored = std::min<std::uint64_t>(stored + counts[s], file.Size());
    }
    std::uint64_t capacity = stored * (compression == kPackBits ? 64 : 1);
    if (rowBytes * planes > capacity / height)  // neither side can overflow
        throw Error(kInvalid);

    std::vector<std::uint8_t> rows(static_cast<std::size_t>(rowBytes * height * planes));
    for (unsigned p = 0; p < planes; ++p) {
        for (std::uint64_t s = 0; s < stripsPerPlane; ++s) {
            std::uint64_t firstRow = s * rowsPerStrip;
            std::uint64_t stripRows = std::min<std::uint64_t>(rowsPerStrip, height - firstRow);
            std::span<std::uint8_t> out(rows.data() + (p * std::uint64_t(height) + firstRow) * rowBytes,
                                        static_cast<std::size_t>(stripRows * rowBytes));
            std::uint64_t index = p * stripsPerPlane + s;
            ReadCheckpoint(p * std::uint64_t(height) + firstRow, (planes + 1) * std::uint64_t(height));
            auto in = file.At(offsets[index], counts[index]);
            if (compression == kPackBits) {
                UnpackBits(in, out);
            } else {
                if (in.size() < out.size())
                    throw Error(kInvalid);
                std::copy(in.begin(), in.begin() + std::ptrdiff_t(out.size()), out.begin());
            }
        }
    }

    Image image{int(width), int(height)};
    std::vector<std::vector<std::uint8_t>> samples(planes, std::vector<std::uint8_t>(std::size_t(samplesPerRow)));
    unsigned mask = (1u << bits) - 1;
    unsigned maxValue = mask;
    // The sample distance between a sample and the one it is differenced against.
    std::size_t stride = planar == 2 ? 1 : samplesPerPixel;
    for (std::uint32_t y = 0; y < height; ++y) {
        if (y % 64 == 0) ReadCheckpoint((planes * std::uint64_t(height)) + y, (planes + 1) * std::uint64_t(height));
        for (unsigned p = 0; p < planes; ++p) {
            auto& row = samples[p];
            UnpackSamples(rows.data() + (p * std::uint64_t(height) + y) * rowBytes, row.size(), bits, row.data());
            if (predictor == 2)
                for (std::size_t i = stride; i < row.size(); ++i)
                    row[i] = std::uint8_t((row[i] + row[i - stride]) & mask);
        }
        auto sample = [&](std::uint32_t x, unsigned c) -> unsigned {
            return planar == 2 ? samples[c][x] : samples[0][std::size_t(x) * samplesPerPixel + c];
        };
        Pixel* out = image.Row(int(y));
        for (std::uint32_t x = 0; x < width; ++x) {
            switch (photometric) {
            case kRgb:
                out[x] = MakePixel(sample(x, 0), sample(x, 1), sample(x, 2));
                break;
            case kPalette: {
                unsigned index = sample(x, 0);
                if (index >= paletteSize)
                    throw Error(kInvalid);
                out[x] = MakePixel(colorMap[index * 3], colorMap[index * 3 + 1], colorMap[index * 3 + 2]);
                break;
            }
            default: {
                unsigned grey = sample(x, 0) * 255 / maxValue;
                if (photometric == kWhiteIsZero)
                    grey = 255 - grey;
                out[x] = MakePixel(grey, grey, grey);
                break;
            }
            }
        }
    }
    return image;
}

Bytes WriteTiff(const Image& image)
{
    const std::uint32_t width = std::uint32_t(image.Width());
    const std::uint32_t height = std::uint32_t(image.Height());
    const std::uint32_t stripBytes = width * height * 3;

    constexpr std::uint16_t kEntries = 14;
    constexpr std::uint32_t kIfdOffset = 8;
    constexpr std::uint32_t kBitsOffset = kIfdOffset + 2 + kEntries * 12 + 4;
    constexpr std::uint32_t kXResolutionOffset = kBitsOffset + 6 + 2;  // padded to a word boundary
    constexpr std::uint32_t kYResolutionOffset = kXResolutionOffset + 8;
    constexpr std::uint32_t kPixelOffset = kYResolutionOffset + 8;

    ByteWriter out;
    out.Reserve(kPixelOffset + std::size_t(stripBytes));
    out.U8('I');
    out.U8('I');
    out.U16LE(42);
    out.U32LE(kIfdOffset);

    out.U16LE(kEntries);
    auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        out.U16LE(tag);
        out.U16LE(type);
        out.U32LE(count);
        if (type == kShort && count == 1) {
            out.U16LE(std::uint16_t(value));  // a SHORT sits in the first half of the field
            out.U16LE(0);
        } else {
            out.U32LE(value);
        }
    };
    entry(kNewSubfileType, kLong, 1, 0);
    entry(kImageWidth, kLong, 1, width);
    entry(kImageLength, kLong, 1, height);
    entry(kBitsPerSample, kShort, 3, kBitsOffset);
    entry(kCompression, kShort, 1, kNoCompression);
    entry(kPhotometric, kShort, 1, kRgb);
    entry(kStripOffsets, kLong, 1, kPixelOffset);
    entry(kSamplesPerPixel, kShort, 1, 3);
    entry(kRowsPerStrip, kLong, 1, height);
    entry(kStripByteCounts, kLong, 1, stripBytes);
    entry(kXResolution, kRational, 1, kXResolutionOffset);
    entry(kYResolution, kRational, 1, kYResolutionOffset);
    entry(kPlanarConfiguration, kShort, 1, 1);
    entry(kResolutionUnit, kShort, 1, 2);  // inches
    out.U32LE(0);                          // no further directory

    for (int i = 0; i < 3; ++i)
        out.U16LE(8);
    out.U16LE(0);
    out.U32LE(72);  // 72 pixels per inch, as 72/1
    out.U32LE(1);
    out.U32LE(72);
    out.U32LE(1);

    for (int y = 0; y < image.Height(); ++y) {
        const Pixel* row = image.Row(y);
        for (int x = 0; x < image.Width(); ++x) {
            out.U8(std::uint8_t(Red(row[x])));
            out.U8(std::uint8_t(Green(row[x])));
            out.U8(std::uint8_t(Blue(row[x])));
        }
    }
    return out.Take();
}

}  // namespace imaging
