// The pixel operations on a 6000 x 4000 photograph-sized picture. Each runs with the default
// threads (argument 0) and on one thread (argument 1); BM_CopyImage is the floor to compare with.
#include "bench_support.h"
#include "imaging/image.h"
#include "imaging/operations/operations.h"
#include "imaging/operations/parallel.h"

#include <benchmark/benchmark.h>

namespace {

const imaging::Image& Picture()
{
    static const imaging::Image image = bench_support::NoisePicture(987654321);
    return image;
}

// Limits the threads for one benchmark and lifts the limit afterwards.
class Threads {
public:
    explicit Threads(const benchmark::State& state) { imaging::SetOperationThreads(int(state.range(0))); }
    ~Threads() { imaging::SetOperationThreads(0); }
    Threads(const Threads&) = delete;
    Threads& operator=(const Threads&) = delete;
};

void CountBytes(benchmark::State& state) { bench_support::CountPixelBytes(state, Picture()); }

// An operation that changes the picture in place, timed on a working copy made beforehand.
template <class Operation>
void InPlace(benchmark::State& state, Operation operation)
{
    const Threads threads(state);
    imaging::Image image = Picture();
    for (auto _ : state) {
        operation(image);
        benchmark::DoNotOptimize(image.Pixels().data());
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

void BM_Flip(benchmark::State& state) { InPlace(state, imaging::Flip); }
void BM_Mirror(benchmark::State& state) { InPlace(state, imaging::Mirror); }
void BM_Rotate(benchmark::State& state) { InPlace(state, imaging::RotateQuarterClockwise); }
void BM_Invert(benchmark::State& state) { InPlace(state, imaging::Invert); }
void BM_Grayscale(benchmark::State& state) { InPlace(state, imaging::Grayscale); }
void BM_Brightness(benchmark::State& state)
{
    InPlace(state, [](imaging::Image& image) { imaging::AdjustBrightness(image, 40); });
}
void BM_Contrast(benchmark::State& state)
{
    InPlace(state, [](imaging::Image& image) { imaging::AdjustContrast(image, 60); });
}

void BM_Convolve(benchmark::State& state, int tag)
{
    InPlace(state, [tag](imaging::Image& image) { imaging::Convolve3x3(image, tag); });
}

void BM_AddBorders(benchmark::State& state)
{
    const Threads threads(state);
    for (auto _ : state) {
        imaging::Image result = imaging::AddBorders(Picture(), 100, 100, 100, 100, imaging::MakePixel(10, 20, 30));
        benchmark::DoNotOptimize(result.Pixels().data());
    }
    CountBytes(state);
}

void BM_CropMiddleHalf(benchmark::State& state)
{
    const Threads threads(state);
    const imaging::SelectionRect middle{1500, 1000, 4500, 3000};
    for (auto _ : state) {
        imaging::Image result = imaging::Crop(Picture(), middle);
        benchmark::DoNotOptimize(result.Pixels().data());
    }
    CountBytes(state);
}

#define OPERATION_BENCHMARK(name) \
    BENCHMARK(name)->Arg(0)->Arg(1)->ArgName("one_thread")->Unit(benchmark::kMillisecond)->UseRealTime()

OPERATION_BENCHMARK(BM_Flip);
OPERATION_BENCHMARK(BM_Mirror);
OPERATION_BENCHMARK(BM_Rotate);
OPERATION_BENCHMARK(BM_Invert);
OPERATION_BENCHMARK(BM_Grayscale);
OPERATION_BENCHMARK(BM_Brightness);
OPERATION_BENCHMARK(BM_Contrast);
OPERATION_BENCHMARK(BM_AddBorders);
OPERATION_BENCHMARK(BM_CropMiddleHalf);
BENCHMARK_CAPTURE(BM_Convolve, blur, 1)->Arg(0)->Arg(1)->ArgName("one_thread")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convolve, gaussian_blur, 2)->Arg(0)->Arg(1)->ArgName("one_thread")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convolve, soften, 3)->Arg(0)->Arg(1)->ArgName("one_thread")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convolve, sharpen, 4)->Arg(0)->Arg(1)->ArgName("one_thread")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convolve, enhance, 5)->Arg(0)->Arg(1)->ArgName("one_thread")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convolve, edge_enhance, 6)->Arg(0)->Arg(1)->ArgName("one_thread")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convolve, emboss, 7)->Arg(0)->Arg(1)->ArgName("one_thread")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convolve, find_edges_down, 8)->Arg(0)->Arg(1)->ArgName("one_thread")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convolve, find_edges_up, 9)->Arg(0)->Arg(1)->ArgName("one_thread")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
