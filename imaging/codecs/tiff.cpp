// TIFF: the first image directory of a file in either byte order, stored in strips that are
// uncompressed or PackBits-compressed, optionally with horizontal differencing. Bilevel, grey and
// palette pictures of 1, 4 or 8 bits per sample and RGB pictures of 8 bits per sample are read;
// the writer makes a baseline little-endian RGB file in one strip.

#include "imaging/codecs/byte_reader.h"
#include "imaging/codecs/codecs.h"
#include "imaging/codecs/pixel_rows.h"
#include "imaging/error.h"
#include "imaging/file_io.h"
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
// 1 - n times (n < 0); -128 does nothing. One strip is decoded row by row: a run may go on into
// the next row, runs are clipped at the end of the strip, and the strip must fill all its rows.
class PackBitsStrip {
public:
    explicit PackBitsStrip(std::span<const std::uint8_t> in) : in_(in) {}

    void Fill(std::span<std::uint8_t> out)
    {
        std::size_t o = 0;
        while (o < out.size()) {
            if (literal_ > 0) {
                const std::size_t n = std::min(literal_, out.size() - o);
                std::copy_n(in_.begin() + std::ptrdiff_t(i_), n, out.begin() + std::ptrdiff_t(o));
                i_ += n;
                o += n;
                literal_ -= n;
                continue;
            }
            if (repeat_ > 0) {
                const std::size_t n = std::min(repeat_, out.size() - o);
                std::fill_n(out.begin() + std::ptrdiff_t(o), n, value_);
                o += n;
                repeat_ -= n;
                continue;
            }
            if (i_ >= in_.size())
                throw Error(kInvalid);
            const int n = static_cast<std::int8_t>(in_[i_++]);
            if (n >= 0) {
                literal_ = std::size_t(n) + 1;
                if (literal_ > in_.size() - i_)
                    throw Error(kInvalid);
            } else if (n != -128) {
                if (i_ >= in_.size())
                    throw Error(kInvalid);
                value_ = in_[i_++];
                repeat_ = std::size_t(1 - n);
            }
        }
    }

private:
    std::span<const std::uint8_t> in_;
    std::size_t i_ = 0;
    std::size_t literal_ = 0;  // literal bytes of the current run still to copy
    std::size_t repeat_ = 0;   // copies of value_ still to make
    std::uint8_t value_ = 0;
};

// The stored rows of one plane, top to bottom, strip after strip: straight from the file's bytes
// when the strips are uncompressed, decoded into a row of its own when they are PackBits.
class PlaneRows {
public:
    struct Layout {
        const std::vector<std::uint32_t>* offsets;
        const std::vector<std::uint32_t>* counts;
        std::uint64_t rowsPerStrip;
        std::uint64_t height;
        std::uint64_t rowBytes;
        bool packBits;
    };

    PlaneRows(const ByteReader& file, const Layout& layout, std::uint64_t firstStrip)
        : file_(file), layout_(layout), nextStrip_(firstStrip)
    {
        if (layout.packBits)
            row_.resize(std::size_t(layout.rowBytes));
    }

    // The next row's bytes, rowBytes of them, valid until the next call.
    const std::uint8_t* Next()
    {
        if (rowsLeft_ == 0)
            OpenStrip();
        --rowsLeft_;
        ++rowIndex_;
        if (layout_.packBits) {
            strip_.Fill(row_);
            return row_.data();
        }
        const std::uint8_t* row = stored_;
        stored_ += layout_.rowBytes;
        return row;
    }

private:
    void OpenStrip()
    {
        const std::uint64_t stripRows = std::min<std::uint64_t>(layout_.rowsPerStrip, layout_.height - rowIndex_);
        auto in = file_.At((*layout_.offsets)[nextStrip_], (*layout_.counts)[nextStrip_]);
        ++nextStrip_;
        rowsLeft_ = stripRows;
        if (layout_.packBits) {
            strip_ = PackBitsStrip(in);
        } else {
            if (in.size() < stripRows * layout_.rowBytes)
                throw Error(kInvalid);
            stored_ = in.data();
        }
    }

    const ByteReader& file_;
    Layout layout_;
    std::uint64_t nextStrip_;
    std::uint64_t rowsLeft_ = 0;
    std::uint64_t rowIndex_ = 0;
    const std::uint8_t* stored_ = nullptr;
    PackBitsStrip strip_{{}};
    std::vector<std::uint8_t> row_;
};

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

    // Grey and palette pictures go through a table from sample value to pixel.
    std::vector<Pixel> table;
    if (photometric == kPalette) {
        table.resize(paletteSize);
        for (std::size_t i = 0; i < paletteSize; ++i)
            table[i] = MakePixel(colorMap[i * 3], colorMap[i * 3 + 1], colorMap[i * 3 + 2]);
    } else if (photometric != kRgb) {
        const unsigned maxValue = (1u << bits) - 1;
        table.resize(maxValue + 1);
        for (unsigned v = 0; v <= maxValue; ++v) {
            unsigned grey = v * 255 / maxValue;
            if (photometric == kWhiteIsZero)
                grey = 255 - grey;
            table[v] = MakePixel(grey, grey, grey);
        }
    }

    const PlaneRows::Layout layout{&offsets, &counts, rowsPerStrip, height, rowBytes, compression == kPackBits};
    std::vector<PlaneRows> planeRows;
    for (unsigned p = 0; p < planes; ++p)
        planeRows.emplace_back(file, layout, p * stripsPerPlane);

    // Every pixel is written below, or the read fails.
    Image image = Image::Uninitialised(int(width), int(height));
    std::vector<std::vector<std::uint8_t>> samples(planes, std::vector<std::uint8_t>(std::size_t(samplesPerRow)));
    const unsigned mask = (1u << bits) - 1;
    // The sample distance between a sample and the one it is differenced against.
    const std::size_t stride = planar == 2 ? 1 : samplesPerPixel;
    // The usual photograph: red, green, blue bytes, converted straight from the file's bytes.
    const bool plainRgb = planes == 1 && photometric == kRgb && samplesPerPixel == 3 && predictor == 1;
    for (std::uint32_t y = 0; y < height; ++y) {
        if (y % 64 == 0) ReadCheckpoint(y, height);
        Pixel* out = image.Row(int(y));
        if (plainRgb) {
            const std::uint8_t* row = planeRows[0].Next();
            RgbToPixels(row, width, out);
            ReleaseFileBytesBefore(row);
            continue;
        }
        for (unsigned p = 0; p < planes; ++p) {
            auto& row = samples[p];
            UnpackSamples(planeRows[p].Next(), row.size(), bits, row.data());
            if (predictor == 2)
                for (std::size_t i = stride; i < row.size(); ++i)
                    row[i] = std::uint8_t((row[i] + row[i - stride]) & mask);
        }
        auto sample = [&](std::uint32_t x, unsigned c) -> unsigned {
            return planar == 2 ? samples[c][x] : samples[0][std::size_t(x) * samplesPerPixel + c];
        };
        if (photometric == kRgb) {
            if (planes == 1 && samplesPerPixel == 3) {
                RgbToPixels(samples[0].data(), width, out);
            } else {
                for (std::uint32_t x = 0; x < width; ++x)
                    out[x] = MakePixel(sample(x, 0), sample(x, 1), sample(x, 2));
            }
        } else if (planar == 2 || samplesPerPixel == 1) {
            if (!IndexesToPixels(samples[0].data(), width, table.data(), table.size(), out))
                throw Error(kInvalid);
        } else {
            for (std::uint32_t x = 0; x < width; ++x) {
                const unsigned index = sample(x, 0);
                if (index >= table.size())
                    throw Error(kInvalid);
                out[x] = table[index];
            }
        }
    }
    return image;
}

Bytes WriteTiff(const Image& image)
{
    return EncodeInMemory(image, WriteTiff, 512 + image.PixelCount() * 3);  // the header takes less than 512 bytes
}

void WriteTiff(const Image& image, ByteSink& sink)
{
    ImageRows rows(image);
    WriteTiff(rows, sink);
}

void WriteTiff(RowSource& image, ByteSink& sink)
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

    sink.Write(out.Take());
    WriteThreeByteRows(image, PixelsToRgb, sink);
}

}  // namespace imaging
