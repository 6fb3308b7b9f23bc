// Pictures shared by the benchmark programs of the image core.
#pragma once

#include "imaging/image.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace bench_support {

// A 6000 x 4000 photograph-sized picture of opaque pseudo-random pixels; the same seed gives the
// same pixels, so the figures of one run compare with those of the next.
inline imaging::Image NoisePicture(std::uint32_t seed)
{
    imaging::Image made(6000, 4000);
    std::uint32_t state = seed;
    for (imaging::Pixel& p : made.Pixels()) {
        state = state * 1664525u + 1013904223u;
        p = state | 0xFF000000u;
    }
    return made;
}

// Reports one pass over the pixels of the picture per iteration.
inline void CountPixelBytes(benchmark::State& state, const imaging::Image& image)
{
    state.SetBytesProcessed(state.iterations() * std::int64_t(image.PixelCount() * sizeof(imaging::Pixel)));
}

}  // namespace bench_support
