#include "imaging/codecs/pixel_rows.h"

#include "imaging/operations/simd.h"

#include <algorithm>
#include <vector>

#if IMAGING_X86_SIMD
#include <immintrin.h>
#endif

namespace imaging {
namespace {

// The byte orders of a three-byte pixel: where red and blue are.
enum class Order { Rgb, Bgr };

template <Order order>
void ThreeToPixelsPlain(const std::uint8_t* in, std::size_t count, Pixel* out)
{
    for (std::size_t i = 0; i < count; ++i, in += 3) {
        out[i] = order == Order::Rgb ? MakePixel(in[0], in[1], in[2]) : MakePixel(in[2], in[1], in[0]);
    }
}

template <Order order>
void PixelsToThreePlain(const Pixel* pixels, std::size_t count, std::uint8_t* out)
{
    for (std::size_t i = 0; i < count; ++i, out += 3) {
        const Pixel p = pixels[i];
        out[0] = std::uint8_t(order == Order::Rgb ? Red(p) : Blue(p));
        out[1] = std::uint8_t(Green(p));
        out[2] = std::uint8_t(order == Order::Rgb ? Blue(p) : Red(p));
    }
}

#if IMAGING_X86_SIMD
// Eight pixels a step. Each 128-bit lane holds four pixels: twelve bytes of three-byte pixels or
// sixteen of Pixels (blue, green, red, alpha in memory); a byte shuffle within the lane moves
// between the two, and a dword permutation moves the twelve-byte groups to or from the lanes.
template <Order order>
__attribute__((target("avx2"))) std::size_t ThreeToPixelsAvx2(const std::uint8_t* in, std::size_t count, Pixel* out)
{
    const __m256i spread = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 5);
    const __m256i shuffle = order == Order::Rgb
        ? _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1,
                           2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1)
        : _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,
                           0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const std::uint8_t* at = in + 3 * i;
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i rest = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + 16));
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_set_m128i(rest, first), spread);
        const __m256i pixels = _mm256_or_si256(_mm256_shuffle_epi8(bytes, shuffle), opaque);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), pixels);
    }
    return i;
}

template <Order order>
__attribute__((target("avx2"))) std::size_t PixelsToThreeAvx2(const Pixel* pixels, std::size_t count, std::uint8_t* out)
{
    const __m256i shuffle = order == Order::Rgb
        ? _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
                           2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1)
        : _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                           0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i gather = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i));
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(p, shuffle), gather);
        std::uint8_t* at = out + 3 * i;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm256_castsi256_si128(bytes));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at + 16), _mm256_extracti128_si256(bytes, 1));
    }
    return i;
}

__attribute__((target("avx2"))) std::size_t IndexesToPixelsAvx2(const std::uint8_t* indexes, std::size_t count,
                                                                 const Pixel* palette, std::size_t paletteSize,
                                                                 Pixel* out, bool& bad)
{
    const __m256i last = _mm256_set1_epi32(int(paletteSize) - 1);
    const bool full = paletteSize >= 256;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i index = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(indexes + i)));
        if (!full) {
            const __m256i outside = _mm256_cmpgt_epi32(index, last);
            if (!_mm256_testz_si256(outside, outside)) {
                bad = true;
                return i;
            }
        }
        const __m256i pixels = _mm256_i32gather_epi32(reinterpret_cast<const int*>(palette), index, 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), pixels);
    }
    return i;
}
#endif

bool UseAvx2()
{
#if IMAGING_X86_SIMD
    return ActiveSimdLevel() == SimdLevel::Avx2;
#else
    return false;
#endif
}

template <Order order>
void ThreeToPixels(const std::uint8_t* in, std::size_t count, Pixel* out)
{
    std::size_t done = 0;
#if IMAGING_X86_SIMD
    if (UseAvx2())
        done = ThreeToPixelsAvx2<order>(in, count, out);
#endif
    ThreeToPixelsPlain<order>(in + 3 * done, count - done, out + done);
}

template <Order order>
void PixelsToThree(const Pixel* pixels, std::size_t count, std::uint8_t* out)
{
    std::size_t done = 0;
#if IMAGING_X86_SIMD
    if (UseAvx2())
        done = PixelsToThreeAvx2<order>(pixels, count, out);
#endif
    PixelsToThreePlain<order>(pixels + done, count - done, out + 3 * done);
}

}  // namespace

void RgbToPixels(const std::uint8_t* rgb, std::size_t count, Pixel* out) { ThreeToPixels<Order::Rgb>(rgb, count, out); }
void BgrToPixels(const std::uint8_t* bgr, std::size_t count, Pixel* out) { ThreeToPixels<Order::Bgr>(bgr, count, out); }
void PixelsToRgb(const Pixel* pixels, std::size_t count, std::uint8_t* out) { PixelsToThree<Order::Rgb>(pixels, count, out); }
void PixelsToBgr(const Pixel* pixels, std::size_t count, std::uint8_t* out) { PixelsToThree<Order::Bgr>(pixels, count, out); }

bool IndexesToPixels(const std::uint8_t* indexes, std::size_t count, const Pixel* palette, std::size_t paletteSize,
                     Pixel* out)
{
    std::size_t i = 0;
#if IMAGING_X86_SIMD
    if (UseAvx2() && paletteSize > 0) {
        bool bad = false;
        i = IndexesToPixelsAvx2(indexes, count, palette, paletteSize, out, bad);
        if (bad)
            return false;
    }
#endif
    for (; i < count; ++i) {
        if (indexes[i] >= paletteSize)
            return false;
        out[i] = palette[indexes[i]];
    }
    return true;
}

void WriteThreeByteRows(RowSource& image, void (*convert)(const Pixel*, std::size_t, std::uint8_t*), ByteSink& sink)
{
    const std::size_t width = std::size_t(image.Width());
    const std::size_t rowBytes = width * 3;
    const int bandRows = RowBandHeight(image.Width());
    std::vector<const Pixel*> rows(static_cast<std::size_t>(bandRows));
    std::vector<std::uint8_t> band(std::size_t(bandRows) * rowBytes);
    for (int y = 0; y < image.Height(); y += bandRows) {
        const int count = std::min(bandRows, image.Height() - y);
        image.Band(y, count, rows.data());
        // Rows that follow each other in memory (an image's own) convert as one run.
        int i = 0;
        while (i < count) {
            int run = 1;
            while (i + run < count && rows[std::size_t(i + run)] == rows[std::size_t(i)] + std::size_t(run) * width)
                ++run;
            convert(rows[std::size_t(i)], std::size_t(run) * width, band.data() + std::size_t(i) * rowBytes);
            i += run;
        }
        sink.Write({band.data(), std::size_t(count) * rowBytes});
    }
}

}  // namespace imaging
