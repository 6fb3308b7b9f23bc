#include "imaging/operations/colour_effects.h"

#include "imaging/operations/pointwise.h"

#include <cstddef>

#if IMAGING_X86_SIMD
#include <immintrin.h>
#endif

namespace imaging {
namespace {

constexpr Pixel kColourBits = 0x00FFFFFF;
constexpr Pixel kOpaque = 0xFF000000;

constexpr Pixel GreyOf(Pixel p)
{
    const unsigned grey = (61 * Red(p) + 174 * Green(p) + 21 * Blue(p)) >> 8;
    return kOpaque | (grey << 16) | (grey << 8) | grey;
}

void InvertSpan(Pixel* pixels, std::size_t count, SimdLevel level)
{
    std::size_t i = 0;
#if IMAGING_X86_SIMD
    if (level != SimdLevel::Portable) {
        const __m128i mask = _mm_set1_epi32(int(kColourBits));
        for (; i + 8 <= count; i += 8) {
            __m128i* at = reinterpret_cast<__m128i*>(pixels + i);
            const __m128i a = _mm_loadu_si128(at);
            const __m128i b = _mm_loadu_si128(at + 1);
            _mm_storeu_si128(at, _mm_xor_si128(a, mask));
            _mm_storeu_si128(at + 1, _mm_xor_si128(b, mask));
        }
    }
#else
    (void)level;
#endif
    for (; i < count; ++i)
        pixels[i] ^= kColourBits;
}

#if IMAGING_X86_SIMD
inline __m128i GreyOf4(__m128i p)
{
    // 16-bit lanes (blue, red) and (green, alpha); one multiply-add each gives the weighted sum
    // of every pixel in its 32-bit lane, exactly as the integer formula computes it.
    const __m128i lowBytes = _mm_set1_epi32(0x00FF00FF);
    const __m128i blueRed = _mm_and_si128(p, lowBytes);
    const __m128i greenAlpha = _mm_and_si128(_mm_srli_epi32(p, 8), lowBytes);
    const __m128i sum = _mm_add_epi32(_mm_madd_epi16(blueRed, _mm_set1_epi32((61 << 16) | 21)),
                                      _mm_madd_epi16(greenAlpha, _mm_set1_epi32(174)));
    const __m128i grey = _mm_srli_epi32(sum, 8);
    const __m128i twice = _mm_or_si128(grey, _mm_slli_epi32(grey, 8));
    return _mm_or_si128(_mm_or_si128(twice, _mm_slli_epi32(grey, 16)), _mm_set1_epi32(int(kOpaque)));
}
#endif

void GrayscaleSpan(Pixel* pixels, std::size_t count, SimdLevel level)
{
    std::size_t i = 0;
#if IMAGING_X86_SIMD
    if (level != SimdLevel::Portable) {
        for (; i + 8 <= count; i += 8) {
            __m128i* at = reinterpret_cast<__m128i*>(pixels + i);
            const __m128i a = _mm_loadu_si128(at);
            const __m128i b = _mm_loadu_si128(at + 1);
            _mm_storeu_si128(at, GreyOf4(a));
            _mm_storeu_si128(at + 1, GreyOf4(b));
        }
    }
#else
    (void)level;
#endif
    for (; i < count; ++i)
        pixels[i] = GreyOf(pixels[i]);
}

}  // namespace

void Invert(Image& image) { ForEachPixel(image, InvertSpan); }

void Grayscale(Image& image) { ForEachPixel(image, GrayscaleSpan); }

}  // namespace imaging
