#include "imaging/resampling/reduce.h"

#include "imaging/error.h"
#include "imaging/operations/parallel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <emmintrin.h>
#define IMAGING_REDUCE_SSE2 1
#endif

namespace imaging {
namespace {

// sums[k] += bytes[k] for the count bytes of a row (4 per pixel).
void AddRow(const std::uint8_t* bytes, std::size_t count, std::uint16_t* sums)
{
    std::size_t k = 0;
#if IMAGING_REDUCE_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; k + 16 <= count; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
        auto* at = reinterpret_cast<__m128i*>(sums + k);
        _mm_storeu_si128(at, _mm_add_epi16(_mm_loadu_si128(at), _mm_unpacklo_epi8(v, zero)));
        _mm_storeu_si128(at + 1, _mm_add_epi16(_mm_loadu_si128(at + 1), _mm_unpackhi_epi8(v, zero)));
    }
#endif
    for (; k < count; ++k)
        sums[k] = std::uint16_t(sums[k] + bytes[k]);
}

// One result row from the column sums of its block of rows, each holding rows source rows.
void FinishRow(const std::uint16_t* sums, int width, int factor, int rows, Pixel* out)
{
    const int outWidth = (width + factor - 1) / factor;
    for (int i = 0; i < outWidth; ++i) {
        const int first = i * factor;
        const int last = std::min(width, first + factor);
        std::uint32_t total[4] = {0, 0, 0, 0};
        for (int x = first; x < last; ++x)
            for (int c = 0; c < 4; ++c)
                total[c] += sums[4 * std::size_t(x) + std::size_t(c)];
        const std::uint32_t count = std::uint32_t((last - first) * rows);
        std::uint8_t bytes[4];
        for (int c = 0; c < 4; ++c)
            bytes[c] = std::uint8_t((total[c] + count / 2) / count);
        std::memcpy(out + i, bytes, sizeof(Pixel));
    }
}

}  // namespace

Image ReduceByArea(const Image& source, int factor)
{
    if (factor < 1 || factor > kMaximumAreaReduction)
        throw Error("The reduction factor must be between 1 and 256, not " + std::to_string(factor));
    if (factor == 1 || source.Empty())
        return source;
    const int width = source.Width();
    const int height = source.Height();
    Image result((width + factor - 1) / factor, (height + factor - 1) / factor);
    const std::size_t rowsPerBand = std::max<std::size_t>(1, kMinPixelsPerBand / (std::size_t(width) * std::size_t(factor)));
    ForEachBand(std::size_t(result.Height()), rowsPerBand, [&](std::size_t begin, std::size_t end) {
        std::vector<std::uint16_t> sums(4 * std::size_t(width));
        for (std::size_t r = begin; r < end; ++r) {
            const int first = int(r) * factor;
            const int last = std::min(height, first + factor);
            std::fill(sums.begin(), sums.end(), std::uint16_t(0));
            for (int y = first; y < last; ++y)
                AddRow(reinterpret_cast<const std::uint8_t*>(source.Row(y)), sums.size(), sums.data());
            FinishRow(sums.data(), width, factor, last - first, result.Row(int(r)));
        }
    });
    return result;
}

}  // namespace imaging
