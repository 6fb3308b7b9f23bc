#include "imaging/image.h"

#include "imaging/error.h"
#include "imaging/operations/simd.h"

#include <cstdlib>
#include <string>

#include <sys/mman.h>

#if IMAGING_X86_SIMD
#include <immintrin.h>
#endif

namespace imaging {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

}  // namespace

void* AllocatePixelMemory(std::size_t bytes)
{
    if (bytes < 2 * kHugePage) {
        void* p = std::malloc(bytes == 0 ? 1 : bytes);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    // Huge pages are only a request: the system gives small ones where it has no huge ones free.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (!p)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return p;
}

void FreePixelMemory(void* p, std::size_t) noexcept { std::free(p); }

void CheckImageSize(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0)
        throw Error("Invalid picture size: " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
    // Compared by division so that absurd dimensions cannot overflow the product.
    if (width > kMaxImagePixels / height)
        throw Error("Picture too large: " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels (at most " + std::to_string(kMaxImagePixels) + " pixels)");
}

Image::Image(int width, int height, Pixel fill)
{
    CheckImageSize(width, height);
    width_ = width;
    height_ = height;
    pixels_.assign(std::size_t(width) * std::size_t(height), fill);
}

Image Image::Uninitialised(int width, int height)
{
    CheckImageSize(width, height);
    Image image;
    image.width_ = width;
    image.height_ = height;
    image.pixels_.resize(std::size_t(width) * std::size_t(height));
    return image;
}

void ComposeOntoBlack(Image& image) { ComposeOntoBlack(image, 0, image.Height()); }

void ComposeOntoBlack(Image& image, int first, int last)
{
    if (last <= first)
        return;
    Pixel* pixels = image.Row(first);
    const std::size_t count = std::size_t(last - first) * std::size_t(image.Width());
    const auto compose = [](Pixel& p) {
        const unsigned a = Alpha(p);
        if (a == 255)
            return;
        const auto scale = [a](unsigned v) { return (v * a + 127) / 255; };
        p = MakePixel(scale(Red(p)), scale(Green(p)), scale(Blue(p)));
    };
    std::size_t i = 0;
#if IMAGING_X86_SIMD
    // Most pictures are opaque: eight pixels at a time are only checked, and a group is composed
    // pixel by pixel only when one of them is not opaque.
    if (ActiveSimdLevel() != SimdLevel::Portable) {
        const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
        for (; i + 8 <= count; i += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i + 4));
            const __m128i opaque = _mm_and_si128(_mm_cmpeq_epi32(_mm_and_si128(a, alpha), alpha),
                                                 _mm_cmpeq_epi32(_mm_and_si128(b, alpha), alpha));
            if (_mm_movemask_epi8(opaque) == 0xFFFF)
                continue;
            for (std::size_t k = i; k < i + 8; ++k)
                compose(pixels[k]);
        }
    }
#endif
    for (; i < count; ++i)
        compose(pixels[i]);
}

}  // namespace imaging
