#include "imaging/operations/convolution.h"

#include "imaging/error.h"
#include "imaging/operations/parallel.h"
#include "imaging/operations/simd.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if IMAGING_X86_SIMD
#include <immintrin.h>
#endif

namespace imaging {
namespace {

constexpr Pixel kOpaque = 0xFF000000;

constexpr ConvolutionEffect kEffects[] = {
    {1, "blur", "Blur", {{3, 3, 3, 3, 8, 3, 3, 3, 3}, 32}},
    {2, "gaussian-blur", "Gaussian Blur", {{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16}},
    {3, "soften", "Soften", {{2, 2, 2, 2, 0, 2, 2, 2, 2}, 16}},
    {4, "sharpen", "Sharpen", {{-1, -1, -1, -1, 16, -1, -1, -1, -1}, 8}},
    {5, "enhance", "Enhance", {{1, -2, 1, -2, 5, -2, 1, -2, 1}, 1}},
    {6, "edge-enhance", "Edge Enhance", {{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1}},
    {7, "emboss", "Emboss", {{1, 0, 1, 0, 0, 0, 1, 0, -2}, 1}},
    {8, "find-edges-down", "Find Edges From Top To Bottom", {{1, 1, 1, 1, -2, 1, -1, -1, -1}, 1}},
    {9, "find-edges-up", "Find Edges From Bottom To Top", {{-1, -1, -1, 1, -2, 1, 1, 1, 1}, 1}},
};

// The literal computation for any kernel: signed 32-bit sums (wrapping as the machine does),
// division truncating toward zero, then the limiting. It reads a whole copy of the image.
void ConvolveAnyKernel(Image& image, const Kernel3x3& kernel)
{
    const Image copy = image;
    const int width = image.Width();
    for (int y = 1; y < image.Height() - 1; ++y) {
        Pixel* out = image.Row(y);
        for (int x = 1; x < width - 1; ++x) {
            Pixel result = kOpaque;
            for (int shift = 0; shift <= 16; shift += 8) {
                std::uint32_t sum = 0;
                for (int i = 0; i < 9; ++i) {
                    const Pixel p = copy.At(x - 1 + i % 3, y - 1 + i / 3);
                    sum += std::uint32_t(kernel.weights[std::size_t(i)]) * ((p >> shift) & 0xFF);
                }
                const std::int32_t v = std::int32_t(sum) / kernel.divisor;
                const Pixel limited = v > 254 ? 255 : v < 1 ? 0 : Pixel(v);
                result |= limited << shift;
            }
            out[x] = result;
        }
    }
}

// The fast path works on 16-bit channel values. It applies when every partial sum fits in
// 16 bits (the sum of the absolute weights times 255 is at most 32767) and the divisor is a
// power of two: then "divide truncating toward zero, then limit to 0 ... 255" equals "shift
// right arithmetically, then limit", since every negative sum ends as 0 either way.
struct Plan {
    std::array<std::int16_t, 9> weights;
    int shift;
};

bool MakePlan(const Kernel3x3& kernel, Plan& plan)
{
    long long magnitude = 0;
    for (std::size_t i = 0; i < 9; ++i) {
        magnitude += std::llabs(kernel.weights[i]);
        plan.weights[i] = std::int16_t(std::clamp(kernel.weights[i], -32768, 32767));
    }
    if (magnitude * 255 > 32767)
        return false;
    const unsigned divisor = unsigned(kernel.divisor);
    if ((divisor & (divisor - 1)) != 0)
        return false;
    plan.shift = 0;
    while ((1u << plan.shift) < divisor)
        ++plan.shift;
    return true;
}

// A row's pixels as 16-bit values, four per pixel in memory order (blue, green, red, alpha).
void WidenRow(const Pixel* source, int width, std::int16_t* out, SimdLevel level)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(source);
    const std::size_t count = std::size_t(width) * 4;
    std::size_t i = 0;
#if IMAGING_X86_SIMD
    if (level != SimdLevel::Portable) {
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= count; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
        }
    }
#else
    (void)level;
#endif
    for (; i < count; ++i)
        out[i] = std::int16_t(bytes[i]);
}

// Output pixels [xBegin, xEnd) of a row from the widened rows above, own and below.
void ConvolvePixelsPortable(const std::int16_t* const rows[3], const Plan& plan, Pixel* out, int xBegin, int xEnd)
{
    for (int x = xBegin; x < xEnd; ++x) {
        Pixel result = kOpaque;
        for (int channel = 0; channel < 3; ++channel) {
            int sum = 0;
            for (int i = 0; i < 9; ++i)
                sum += plan.weights[std::size_t(i)] * rows[i / 3][(x - 1 + i % 3) * 4 + channel];
            result |= Pixel(std::clamp(sum >> plan.shift, 0, 255)) << (8 * channel);
        }
        out[x] = result;
    }
}

#if IMAGING_X86_SIMD
void ConvolvePixelsSse2(const std::int16_t* const rows[3], const Plan& plan, Pixel* out, int width)
{
    __m128i weights[9];
    for (std::size_t i = 0; i < 9; ++i)
        weights[i] = _mm_set1_epi16(plan.weights[i]);
    const __m128i shift = _mm_cvtsi32_si128(plan.shift);
    const __m128i opaque = _mm_set1_epi32(int(kOpaque));
    int x = 1;
    // Four output pixels x ... x + 3 read source pixels x - 1 ... x + 4.
    for (; x + 4 <= width - 1; x += 4) {
        __m128i low = _mm_setzero_si128();
        __m128i high = _mm_setzero_si128();
        for (int i = 0; i < 9; ++i) {
            const std::int16_t* at = rows[i / 3] + (x - 1 + i % 3) * 4;
            low = _mm_add_epi16(low, _mm_mullo_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), weights[i]));
            high = _mm_add_epi16(high,
                                 _mm_mullo_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 8)), weights[i]));
        }
        const __m128i packed = _mm_packus_epi16(_mm_sra_epi16(low, shift), _mm_sra_epi16(high, shift));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(packed, opaque));
    }
    ConvolvePixelsPortable(rows, plan, out, x, width - 1);
}

__attribute__((target("avx2"))) void WidenRowAvx2(const Pixel* source, int width, std::int16_t* out)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(source);
    const std::size_t count = std::size_t(width) * 4;
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_cvtepu8_epi16(v));
    }
    for (; i < count; ++i)
        out[i] = std::int16_t(bytes[i]);
}

__attribute__((target("avx2"))) void ConvolvePixelsAvx2(const std::int16_t* const rows[3], const Plan& plan,
                                                        Pixel* out, int width)
{
    __m256i weights[9];
    for (std::size_t i = 0; i < 9; ++i)
        weights[i] = _mm256_set1_epi16(plan.weights[i]);
    const __m128i shift = _mm_cvtsi32_si128(plan.shift);
    const __m256i opaque = _mm256_set1_epi32(int(kOpaque));
    int x = 1;
    // Eight output pixels x ... x + 7 read source pixels x - 1 ... x + 8.
    for (; x + 8 <= width - 1; x += 8) {
        __m256i low = _mm256_setzero_si256();
        __m256i high = _mm256_setzero_si256();
        for (int i = 0; i < 9; ++i) {
            const std::int16_t* at = rows[i / 3] + (x - 1 + i % 3) * 4;
            low = _mm256_add_epi16(
                low, _mm256_mullo_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), weights[i]));
            high = _mm256_add_epi16(
                high, _mm256_mullo_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 16)), weights[i]));
        }
        // The pack works within each 128-bit half; the permutation puts the pixels back in order.
        const __m256i packed = _mm256_packus_epi16(_mm256_sra_epi16(low, shift), _mm256_sra_epi16(high, shift));
        const __m256i ordered = _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_or_si256(ordered, opaque));
    }
    ConvolvePixelsPortable(rows, plan, out, x, width - 1);
}
#endif

void Widen(const Pixel* source, int width, std::int16_t* out, SimdLevel level)
{
#if IMAGING_X86_SIMD
    if (level == SimdLevel::Avx2) {
        WidenRowAvx2(source, width, out);
        return;
    }
#endif
    WidenRow(source, width, out, level);
}

void ConvolvePixels(const std::int16_t* const rows[3], const Plan& plan, Pixel* out, int width, SimdLevel level)
{
#if IMAGING_X86_SIMD
    if (level == SimdLevel::Avx2) {
        ConvolvePixelsAvx2(rows, plan, out, width);
        return;
    }
    if (level == SimdLevel::Sse2) {
        ConvolvePixelsSse2(rows, plan, out, width);
        return;
    }
#else
    (void)level;
#endif
    ConvolvePixelsPortable(rows, plan, out, 1, width - 1);
}

// Rows [y0, y1) of the result, in place. Each source row is widened into a ring of three rows
// before the row it feeds is overwritten, so every sum reads the image as it was. The rows just
// outside the band may belong to another band running at the same time; above and below, when
// given, are copies of them taken before any band started.
void ConvolveBand(Image& image, const Plan& plan, int y0, int y1, const Pixel* above, const Pixel* below,
                  SimdLevel level)
{
    const int width = image.Width();
    const std::size_t rowValues = std::size_t(width) * 4;
    std::vector<std::int16_t> ring(rowValues * 3);
    std::int16_t* slots[3] = {ring.data(), ring.data() + rowValues, ring.data() + 2 * rowValues};
    Widen(above ? above : image.Row(y0 - 1), width, slots[0], level);
    Widen(image.Row(y0), width, slots[1], level);
    for (int y = y0; y < y1; ++y) {
        const Pixel* next = (y + 1 == y1 && below) ? below : image.Row(y + 1);
        Widen(next, width, slots[2], level);
        const std::int16_t* const rows[3] = {slots[0], slots[1], slots[2]};
        ConvolvePixels(rows, plan, image.Row(y), width, level);
        std::int16_t* const oldest = slots[0];
        slots[0] = slots[1];
        slots[1] = slots[2];
        slots[2] = oldest;
    }
}

}  // namespace

std::span<const ConvolutionEffect> ConvolutionEffects() { return kEffects; }

const ConvolutionEffect* FindConvolutionEffect(int tag)
{
    for (const ConvolutionEffect& effect : kEffects)
        if (effect.tag == tag)
            return &effect;
    return nullptr;
}

const ConvolutionEffect* FindConvolutionEffect(std::string_view name)
{
    for (const ConvolutionEffect& effect : kEffects)
        if (effect.name == name)
            return &effect;
    return nullptr;
}

void Convolve3x3(Image& image, const Kernel3x3& kernel)
{
    if (kernel.divisor < 1 || kernel.divisor > 65535)
        throw Error("The divisor of a convolution must be between 1 and 65535, not " + std::to_string(kernel.divisor));
    const int width = image.Width();
    const int height = image.Height();
    if (width < 3 || height < 3)
        return;
    Plan plan;
    if (!MakePlan(kernel, plan)) {
        ConvolveAnyKernel(image, kernel);
        return;
    }
    const SimdLevel level = ActiveSimdLevel();
    const std::size_t innerRows = std::size_t(height - 2);
    const std::size_t bands = BandCount(innerRows, std::max<std::size_t>(1, kMinPixelsPerBand / std::size_t(width)));
    // For the boundary before band b (row r = 1 + its first inner row): copies of rows r - 1 and r.
    std::vector<std::vector<Pixel>> edges(2 * bands);
    for (std::size_t band = 1; band < bands; ++band) {
        const int row = 1 + int(BandBegin(innerRows, bands, band));
        edges[2 * band].assign(image.Row(row - 1), image.Row(row - 1) + width);
        edges[2 * band + 1].assign(image.Row(row), image.Row(row) + width);
    }
    RunBands(innerRows, bands, [&](std::size_t band, std::size_t begin, std::size_t end) {
        const Pixel* above = band > 0 ? edges[2 * band].data() : nullptr;
        const Pixel* below = band + 1 < bands ? edges[2 * (band + 1) + 1].data() : nullptr;
        ConvolveBand(image, plan, 1 + int(begin), 1 + int(end), above, below, level);
    });
}

void Convolve3x3(Image& image, int tag)
{
    const ConvolutionEffect* effect = FindConvolutionEffect(tag);
    if (!effect)
        throw Error("There is no convolution effect number " + std::to_string(tag));
    Convolve3x3(image, effect->kernel);
}

}  // namespace imaging
