#include "imaging/operations/geometry.h"

#include "imaging/operations/parallel.h"
#include "imaging/operations/simd.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#if IMAGING_X86_SIMD
#include <immintrin.h>
#endif

namespace imaging {
namespace {

void ReverseRow(Pixel* left, Pixel* right, SimdLevel level)
{
#if IMAGING_X86_SIMD
    // Four pixels from each end at a time, each group reversed and put at the other end.
    if (level != SimdLevel::Portable) {
        while (right - left >= 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right - 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(left), _mm_shuffle_epi32(b, _MM_SHUFFLE(0, 1, 2, 3)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(right - 4), _mm_shuffle_epi32(a, _MM_SHUFFLE(0, 1, 2, 3)));
            left += 4;
            right -= 4;
        }
    }
#else
    (void)level;
#endif
    std::reverse(left, right);
}

// Rows of the turned picture: row x (the source's column x) at Row(x), for the rows from first
// on, which follow each other in memory from out, each as long as the source is high.
struct TurnedRows {
    Pixel* out;
    int first;
    std::size_t length;
    Pixel* Row(int x) const { return out + std::size_t(x - first) * length; }
};

// Moves the source pixels of columns [x0, x1) and rows [y0, y1) to their turned places.
void RotateRectPortable(ImageView source, const TurnedRows& result, int x0, int x1, int y0, int y1)
{
    const int height = source.Height();
    for (int y = y0; y < y1; ++y) {
        const Pixel* row = source.Row(y);
        for (int x = x0; x < x1; ++x)
            result.Row(x)[height - 1 - y] = row[x];
    }
}

// Turns source columns [x0, x1) into result rows [x0, x1), in square tiles so that both the
// rows read and the rows written stay in the cache.
void RotateColumns(ImageView source, const TurnedRows& result, int x0, int x1, SimdLevel level)
{
    constexpr int kTile = 64;
    const int height = source.Height();
#if IMAGING_X86_SIMD
    if (level != SimdLevel::Portable) {
        const int fullX1 = x0 + (x1 - x0) / 4 * 4;
        const int fullY1 = height / 4 * 4;
        for (int ty = 0; ty < fullY1; ty += kTile) {
            const int tyEnd = std::min(ty + kTile, fullY1);
            for (int tx = x0; tx < fullX1; tx += kTile) {
                const int txEnd = std::min(tx + kTile, fullX1);
                for (int y = ty; y < tyEnd; y += 4) {
                    // Rows taken bottom first, so that each transposed column already runs from
                    // the bottom row to the top one, the order it has in the result.
                    const Pixel* r3 = source.Row(y);
                    const Pixel* r2 = source.Row(y + 1);
                    const Pixel* r1 = source.Row(y + 2);
                    const Pixel* r0 = source.Row(y + 3);
                    const int column = height - 4 - y;
                    for (int x = tx; x < txEnd; x += 4) {
                        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + x));
                        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + x));
                        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r2 + x));
                        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r3 + x));
                        const __m128i ab01 = _mm_unpacklo_epi32(a, b);
                        const __m128i cd01 = _mm_unpacklo_epi32(c, d);
                        const __m128i ab23 = _mm_unpackhi_epi32(a, b);
                        const __m128i cd23 = _mm_unpackhi_epi32(c, d);
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(result.Row(x) + column), _mm_unpacklo_epi64(ab01, cd01));
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(result.Row(x + 1) + column), _mm_unpackhi_epi64(ab01, cd01));
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(result.Row(x + 2) + column), _mm_unpacklo_epi64(ab23, cd23));
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(result.Row(x + 3) + column), _mm_unpackhi_epi64(ab23, cd23));
                    }
                }
            }
        }
        RotateRectPortable(source, result, fullX1, x1, 0, height);
        RotateRectPortable(source, result, x0, fullX1, fullY1, height);
        return;
    }
#else
    (void)level;
#endif
    for (int ty = 0; ty < height; ty += kTile)
        for (int tx = x0; tx < x1; tx += kTile)
            RotateRectPortable(source, result, tx, std::min(tx + kTile, x1), ty, std::min(ty + kTile, height));
}

// A source whose bands are made into a buffer of its own, kept for the next band.
class MadeRows : public RowSource {
public:
    using RowSource::RowSource;

protected:
    // Room for count rows, one after another; rows[] pointed at them.
    Pixel* Room(int count, const Pixel** rows)
    {
        const std::size_t width = std::size_t(Width());
        if (band_.size() < std::size_t(count) * width)
            band_.resize(std::size_t(count) * width);
        for (int i = 0; i < count; ++i)
            rows[i] = band_.data() + std::size_t(i) * width;
        return band_.data();
    }

private:
    PixelBuffer band_;
};

class Flipped final : public RowSource {
public:
    explicit Flipped(ImageView source) : RowSource(source.Width(), source.Height()), source_(source) {}
    void Band(int first, int count, const Pixel** rows) override
    {
        for (int i = 0; i < count; ++i)
            rows[i] = source_.Row(Height() - 1 - first - i);
    }

private:
    const ImageView source_;
};

class Mirrored final : public MadeRows {
public:
    explicit Mirrored(ImageView source) : MadeRows(source.Width(), source.Height()), source_(source) {}
    void Band(int first, int count, const Pixel** rows) override
    {
        Pixel* out = Room(count, rows);
        const std::size_t width = std::size_t(Width());
        for (int i = 0; i < count; ++i) {
            Pixel* row = out + std::size_t(i) * width;
            std::memcpy(row, source_.Row(first + i), width * sizeof(Pixel));
            ReverseRow(row, row + width, level_);
        }
    }

private:
    const ImageView source_;
    const SimdLevel level_ = ActiveSimdLevel();
};

class Rotated final : public MadeRows {
public:
    explicit Rotated(ImageView source) : MadeRows(source.Height(), source.Width()), source_(source) {}
    void Band(int first, int count, const Pixel** rows) override
    {
        // Result rows [first, first + count) are source columns [first, first + count): each source
        // row gives one short run of them, so the source is read once over all bands.
        const TurnedRows turned{Room(count, rows), first, std::size_t(Width())};
        RotateColumns(source_, turned, first, first + count, level_);
    }

private:
    const ImageView source_;
    const SimdLevel level_ = ActiveSimdLevel();
};

}  // namespace

void Flip(Image& image)
{
    const int height = image.Height();
    if (height < 2)
        return;
    const std::size_t rowBytes = std::size_t(image.Width()) * sizeof(Pixel);
    const std::size_t pairs = std::size_t(height / 2);
    ForEachBand(pairs, std::max<std::size_t>(1, kMinPixelsPerBand / std::size_t(image.Width()) / 2),
                [&](std::size_t begin, std::size_t end) {
                    std::vector<Pixel> spare(std::size_t(image.Width()));
                    for (std::size_t y = begin; y < end; ++y) {
                        Pixel* top = image.Row(int(y));
                        Pixel* bottom = image.Row(height - 1 - int(y));
                        std::memcpy(spare.data(), top, rowBytes);
                        std::memcpy(top, bottom, rowBytes);
                        std::memcpy(bottom, spare.data(), rowBytes);
                    }
                });
}

void Mirror(Image& image)
{
    const int width = image.Width();
    if (width < 2)
        return;
    const SimdLevel level = ActiveSimdLevel();
    ForEachBand(std::size_t(image.Height()), std::max<std::size_t>(1, kMinPixelsPerBand / std::size_t(width)),
                [&](std::size_t begin, std::size_t end) {
                    for (std::size_t y = begin; y < end; ++y) {
                        Pixel* row = image.Row(int(y));
                        ReverseRow(row, row + width, level);
                    }
                });
}

void RotateQuarterClockwise(Image& image)
{
    if (image.Empty())
        return;
    const int width = image.Width();
    const int height = image.Height();
    // The bands below write every pixel of the result.
    Image result = Image::Uninitialised(height, width);
    const TurnedRows rows{result.Row(0), 0, std::size_t(height)};
    const SimdLevel level = ActiveSimdLevel();
    // Bands of whole tiles of source columns, so that every band writes its own result rows.
    const std::size_t groups = (std::size_t(width) + 63) / 64;
    ForEachBand(groups, std::max<std::size_t>(1, kMinPixelsPerBand / 64 / std::size_t(height)),
                [&](std::size_t begin, std::size_t end) {
                    RotateColumns(image, rows, int(begin * 64), int(std::min<std::size_t>(end * 64, std::size_t(width))),
                                  level);
                });
    image = std::move(result);
}

std::unique_ptr<RowSource> FlippedRows(ImageView source) { return std::make_unique<Flipped>(source); }
std::unique_ptr<RowSource> MirroredRows(ImageView source) { return std::make_unique<Mirrored>(source); }
std::unique_ptr<RowSource> RotatedQuarterClockwiseRows(ImageView source) { return std::make_unique<Rotated>(source); }

}  // namespace imaging
