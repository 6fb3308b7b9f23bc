#pragma once

#include <cstddef>
#include <functional>

namespace imaging {

// Splits [0, count) into contiguous bands and runs work(begin, end) on each, on up to
// OperationThreads() threads at once, the calling thread included. A band is never smaller than
// minPerBand items, so small images run on the calling thread alone. Returns when every band is
// done; the first exception thrown by a band is rethrown here. Bands must be independent.
void ForEachBand(std::size_t count, std::size_t minPerBand,
                 const std::function<void(std::size_t begin, std::size_t end)>& work);

// The number of bands ForEachBand would use.
std::size_t BandCount(std::size_t count, std::size_t minPerBand);

// The first item of band number band when [0, count) is split into bands bands.
inline std::size_t BandBegin(std::size_t count, std::size_t bands, std::size_t band) { return count * band / bands; }

// Runs work(band, begin, end) for each of bands bands of [0, count), as ForEachBand does, for
// callers that prepare something per band before the bands start.
void RunBands(std::size_t count, std::size_t bands,
              const std::function<void(std::size_t band, std::size_t begin, std::size_t end)>& work);

// How many threads the operations may use: the processor count unless limited (at least 1).
int OperationThreads();
// Sets that number; 0 returns to the processor count. For benchmarks and tests.
void SetOperationThreads(int threads);

// Work below this many pixels per band is not worth a thread of its own.
inline constexpr std::size_t kMinPixelsPerBand = std::size_t(1) << 17;

}  // namespace imaging
