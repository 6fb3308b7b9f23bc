// The resampler on a 6000 x 4000 photograph-sized picture, beside a plain copy of it.
#include "bench_support.h"
#include "imaging/image.h"
#include "imaging/resampling/resample.h"

#include <benchmark/benchmark.h>

namespace {

const imaging::Image& LargeImage()
{
    static const imaging::Image image = bench_support::NoisePicture(12345);
    return image;
}

void BM_CopyImage(benchmark::State& state)
{
    const imaging::Image& source = LargeImage();
    for (auto _ : state) {
        imaging::Image copy = source;
        benchmark::DoNotOptimize(copy.Pixels().data());
    }
    bench_support::CountPixelBytes(state, source);
}
BENCHMARK(BM_CopyImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Resize(benchmark::State& state)
{
    const imaging::Image& source = LargeImage();
    const auto filter = static_cast<imaging::StretchFilter>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    const int height = static_cast<int>(state.range(2));
    for (auto _ : state) {
        imaging::Image result = imaging::Resize(source, width, height, filter);
        benchmark::DoNotOptimize(result.Pixels().data());
    }
}
// Arguments: filter (0 nearest, 1 linear, 2 spline, 3 Lanczos, 4 Mitchell), width, height.
BENCHMARK(BM_Resize)
    ->ArgNames({"filter", "w", "h"})
    ->Args({0, 3000, 2000})
    ->Args({1, 3000, 2000})
    ->Args({2, 3000, 2000})
    ->Args({3, 3000, 2000})
    ->Args({4, 3000, 2000})
    ->Args({1, 4000, 3000})
    ->Args({3, 4000, 3000})
    ->Args({0, 9000, 6000})
    ->Args({1, 9000, 6000})
    ->Args({2, 9000, 6000})
    ->Args({3, 9000, 6000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A 1000 x 800 view window of the picture drawn at 2.5 times its size, scrolled into the middle.
void BM_DrawScaledView(benchmark::State& state)
{
    const imaging::Image& source = LargeImage();
    const auto filter = static_cast<imaging::StretchFilter>(state.range(0));
    imaging::Image view(1000, 800);
    for (auto _ : state) {
        imaging::DrawScaled(source, filter, view, -7000, -4500, 15000, 10000);
        benchmark::DoNotOptimize(view.Pixels().data());
    }
}
BENCHMARK(BM_DrawScaledView)->ArgNames({"filter"})->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
