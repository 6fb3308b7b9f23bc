#pragma once

// Runs a pointwise operation over an image in bands across the cores.

#include "imaging/image.h"
#include "imaging/operations/parallel.h"
#include "imaging/operations/simd.h"

namespace imaging {

// work(pixels, count, level) on consecutive spans of the image's pixels, with the SIMD level in
// force. Pointwise work gives the same result however the pixels are split.
template <class SpanWork>
void ForEachPixel(Image& image, SpanWork work)
{
    Pixel* pixels = image.Pixels().data();
    const SimdLevel level = ActiveSimdLevel();
    ForEachBand(image.PixelCount(), kMinPixelsPerBand,
                [&](std::size_t begin, std::size_t end) { work(pixels + begin, end - begin, level); });
}

}  // namespace imaging
