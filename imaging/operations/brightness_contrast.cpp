#include "imaging/operations/brightness_contrast.h"

#include "imaging/error.h"
#include "imaging/operations/pointwise.h"

#include <algorithm>
#include <cstddef>
#include <string>

#if IMAGING_X86_SIMD
#include <immintrin.h>
#endif

namespace imaging {
namespace {

void CheckRange(int value, const char* what)
{
    if (value < kMinAdjustment || value > kMaxAdjustment)
        throw Error(std::string(what) + " must be between " + std::to_string(kMinAdjustment) + " and " +
                    std::to_string(kMaxAdjustment) + ", not " + std::to_string(value));
}

void BrightenSpan(Pixel* pixels, std::size_t count, int offset, SimdLevel level)
{
    std::size_t i = 0;
#if IMAGING_X86_SIMD
    constexpr Pixel kOpaque = 0xFF000000;
    if (level != SimdLevel::Portable) {
        // Saturating byte arithmetic limits each channel to 0 ... 255 just as the formula does;
        // alpha is overwritten afterwards.
        const __m128i amount = _mm_set1_epi8(char(offset < 0 ? -offset : offset));
        const __m128i opaque = _mm_set1_epi32(int(kOpaque));
        __m128i* at = reinterpret_cast<__m128i*>(pixels);
        if (offset >= 0) {
            for (; i + 8 <= count; i += 8, at += 2) {
                const __m128i a = _mm_adds_epu8(_mm_loadu_si128(at), amount);
                const __m128i b = _mm_adds_epu8(_mm_loadu_si128(at + 1), amount);
                _mm_storeu_si128(at, _mm_or_si128(a, opaque));
                _mm_storeu_si128(at + 1, _mm_or_si128(b, opaque));
            }
        } else {
            for (; i + 8 <= count; i += 8, at += 2) {
                const __m128i a = _mm_subs_epu8(_mm_loadu_si128(at), amount);
                const __m128i b = _mm_subs_epu8(_mm_loadu_si128(at + 1), amount);
                _mm_storeu_si128(at, _mm_or_si128(a, opaque));
                _mm_storeu_si128(at + 1, _mm_or_si128(b, opaque));
            }
        }
    }
#else
    (void)level;
#endif
    const auto shift = [offset](unsigned v) { return unsigned(std::clamp(int(v) + offset, 0, 255)); };
    for (; i < count; ++i) {
        const Pixel p = pixels[i];
        pixels[i] = MakePixel(shift(Red(p)), shift(Green(p)), shift(Blue(p)));
    }
}

#if IMAGING_X86_SIMD
// Eight 16-bit values i become i + ((i - 128) * amount) / 256, the division truncating toward
// zero. For i up to 127 that is i - t(i) and from 128 on i + t(i), so after the final limiting
// this is exactly the table (t(127) is 0 for any amount in range).
inline __m128i Contrast8(__m128i values, __m128i amount)
{
    const __m128i product = _mm_mullo_epi16(_mm_sub_epi16(values, _mm_set1_epi16(128)), amount);
    const __m128i towardZero = _mm_and_si128(_mm_srai_epi16(product, 15), _mm_set1_epi16(255));
    return _mm_add_epi16(values, _mm_srai_epi16(_mm_add_epi16(product, towardZero), 8));
}

inline __m128i Contrast4(__m128i p, __m128i amount)
{
    constexpr Pixel kOpaque = 0xFF000000;
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = Contrast8(_mm_unpacklo_epi8(p, zero), amount);
    const __m128i high = Contrast8(_mm_unpackhi_epi8(p, zero), amount);
    return _mm_or_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(int(kOpaque)));
}
#endif

void ContrastSpan(Pixel* pixels, std::size_t count, int amount, const std::array<std::uint8_t, 256>& table,
                  SimdLevel level)
{
    std::size_t i = 0;
#if IMAGING_X86_SIMD
    if (level != SimdLevel::Portable) {
        const __m128i factor = _mm_set1_epi16(short(amount));
        __m128i* at = reinterpret_cast<__m128i*>(pixels);
        for (; i + 8 <= count; i += 8, at += 2) {
            const __m128i a = Contrast4(_mm_loadu_si128(at), factor);
            const __m128i b = Contrast4(_mm_loadu_si128(at + 1), factor);
            _mm_storeu_si128(at, a);
            _mm_storeu_si128(at + 1, b);
        }
    }
#else
    (void)level;
    (void)amount;
#endif
    for (; i < count; ++i) {
        const Pixel p = pixels[i];
        pixels[i] = MakePixel(table[Red(p)], table[Green(p)], table[Blue(p)]);
    }
}

}  // namespace

void AdjustBrightness(Image& image, int offset)
{
    CheckRange(offset, "The brightness");
    ForEachPixel(image, [offset](Pixel* pixels, std::size_t count, SimdLevel level) {
        BrightenSpan(pixels, count, offset, level);
    });
}

std::array<std::uint8_t, 256> ContrastTable(int amount)
{
    CheckRange(amount, "The contrast");
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const int t = (i < 128 ? 128 - i : i - 128) * amount / 256;
        const int value = i <= 126 ? i - t : i + t;
        table[std::size_t(i)] = std::uint8_t(std::clamp(value, 0, 255));
    }
    return table;
}

void AdjustContrast(Image& image, int amount)
{
    const std::array<std::uint8_t, 256> table = ContrastTable(amount);
    ForEachPixel(image, [amount, &table](Pixel* pixels, std::size_t count, SimdLevel level) {
        ContrastSpan(pixels, count, amount, table, level);
    });
}

}  // namespace imaging
