#include "imaging/resampling/resample.h"

#include "imaging/error.h"
#include "imaging/resampling/mapping.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define IMAGING_RESAMPLE_X86 1
#endif

namespace imaging {

namespace {

// Indices of the rectangle (relative to its top-left corner) that lie inside the destination.
struct Range {
    int first = 0;
    int last = 0;  // one past the end
    int Size() const { return last - first; }
};

Range VisibleRange(int position, int length, int destinationLength)
{
    const long long first = std::max<long long>(0, -static_cast<long long>(position));
    const long long last = std::min<long long>(length, static_cast<long long>(destinationLength) - position);
    if (first >= last)
        return {0, 0};
    return {static_cast<int>(first), static_cast<int>(last)};
}

bool CpuHasAvx2()
{
#if IMAGING_RESAMPLE_X86
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    return hasAvx2;
#else
    return false;
#endif
}

// Runs body(first, last) over consecutive chunks of the rows [first, last), on several threads when
// the work is large enough. Rows are independent, so the result does not depend on the split.
template <class Body>
void ForRowChunks(const ResampleTuning& tuning, int first, int last, long long workPerRow, Body body)
{
    const int rows = last - first;
    long long threads = tuning.maxThreads > 0 ? tuning.maxThreads
                                              : std::max(1u, std::thread::hardware_concurrency());
    const long long work = workPerRow * rows;
    threads = std::min<long long>(threads, work / std::max(1LL, tuning.minimumThreadWork));
    threads = std::min<long long>(threads, rows);
    if (threads <= 1) {
        body(first, last);
        return;
    }
    const int count = static_cast<int>(threads);
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(count));
    std::vector<std::thread> workers;
    workers.reserve(std::size_t(count - 1));
    const auto chunkStart = [&](int n) { return first + static_cast<int>(static_cast<long long>(rows) * n / count); };
    for (int n = 1; n < count; ++n) {
        workers.emplace_back([&, n] {
            try {
                body(chunkStart(n), chunkStart(n + 1));
            } catch (...) {
                failures[std::size_t(n)] = std::current_exception();
            }
        });
    }
    try {
        body(chunkStart(0), chunkStart(1));
    } catch (...) {
        failures[0] = std::current_exception();
    }
    for (auto& worker : workers)
        worker.join();
    for (const auto& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

// ---------------------------------------------------------------------------------------------
// Plain copy and nearest neighbour

void CopyVisible(ImageView source, Image& destination, int dx, int dy, Range columns, Range rows)
{
    const std::size_t bytes = std::size_t(columns.Size()) * sizeof(Pixel);
    for (int j = rows.first; j < rows.last; ++j)
        std::memcpy(destination.Row(dy + j) + dx + columns.first, source.Row(j) + columns.first, bytes);
}

void DrawNearest(ImageView source, Image& destination, int dx, int dy, int dw, int dh, Range columns,
                 Range rows, const ResampleTuning& tuning)
{
    std::vector<int> sourceColumn(static_cast<std::size_t>(columns.Size()));
    for (int i = columns.first; i < columns.last; ++i)
        sourceColumn[std::size_t(i - columns.first)] = NearestSourceIndex(source.Width(), dw, i);
    std::vector<int> sourceRow(static_cast<std::size_t>(rows.Size()));
    for (int j = rows.first; j < rows.last; ++j)
        sourceRow[std::size_t(j - rows.first)] = NearestSourceIndex(source.Height(), dh, j);

    const int width = columns.Size();
    ForRowChunks(tuning, rows.first, rows.last, width, [&](int first, int last) {
        for (int j = first; j < last; ++j) {
            Pixel* out = destination.Row(dy + j) + dx + columns.first;
            const int sy = sourceRow[std::size_t(j - rows.first)];
            if (j > first && sy == sourceRow[std::size_t(j - 1 - rows.first)]) {
                std::memcpy(out, destination.Row(dy + j - 1) + dx + columns.first, std::size_t(width) * sizeof(Pixel));
                continue;
            }
            const Pixel* in = source.Row(sy);
            for (int i = 0; i < width; ++i)
                out[i] = in[sourceColumn[std::size_t(i)]];
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Bilinear interpolation

inline unsigned BlendChannel(unsigned a, unsigned b, unsigned weightOfA, int shift)
{
    const unsigned va = (a >> shift) & 0xFF;
    const unsigned vb = (b >> shift) & 0xFF;
    return ((va * weightOfA + vb * (256 - weightOfA)) >> 8) << shift;
}

inline Pixel BlendPixels(Pixel a, Pixel b, unsigned weightOfA)
{
    return BlendChannel(a, b, weightOfA, 0) | BlendChannel(a, b, weightOfA, 8) | BlendChannel(a, b, weightOfA, 16) |
           BlendChannel(a, b, weightOfA, 24);
}

void BlendRowsPortable(const Pixel* upper, const Pixel* lower, int count, unsigned weightOfUpper, Pixel* out)
{
    for (int x = 0; x < count; ++x)
        out[x] = BlendPixels(upper[x], lower[x], weightOfUpper);
}

// `line` holds one more pixel than the last first tap, so first + 1 can always be read.
void BlendColumnsPortable(const Pixel* line, const int* first, const std::int16_t* weights, int count, Pixel* out)
{
    for (int i = 0; i < count; ++i)
        out[i] = BlendPixels(line[first[i]], line[first[i] + 1], unsigned(weights[8 * i]));
}

#if IMAGING_RESAMPLE_X86
__attribute__((target("avx2"))) void BlendRowsAvx2(const Pixel* upper, const Pixel* lower, int count,
                                                   unsigned weightOfUpper, Pixel* out)
{
    // Each product is at most 255 * 256 and so is their sum: 16-bit lanes hold them exactly.
    const __m256i wa = _mm256_set1_epi16(static_cast<short>(weightOfUpper));
    const __m256i wb = _mm256_set1_epi16(static_cast<short>(256 - weightOfUpper));
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + x)));
        const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + x)));
        const __m256i sum = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, wa), _mm256_mullo_epi16(b, wb)), 8);
        const __m128i packed = _mm_packus_epi16(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), packed);
    }
    BlendRowsPortable(upper + x, lower + x, count - x, weightOfUpper, out + x);
}

__attribute__((target("avx2"))) inline __m128i LoadPixelPair(const Pixel* p)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

__attribute__((target("avx2"))) void BlendColumnsAvx2(const Pixel* line, const int* first,
                                                      const std::int16_t* weights, int count, Pixel* out)
{
    // Bytes of two neighbouring pixels interleaved channel by channel: b0 b1 g0 g1 r0 r1 a0 a1.
    const __m128i interleave = _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i q0 = _mm_unpacklo_epi64(LoadPixelPair(line + first[i]), LoadPixelPair(line + first[i + 1]));
        const __m128i q1 = _mm_unpacklo_epi64(LoadPixelPair(line + first[i + 2]), LoadPixelPair(line + first[i + 3]));
        const __m256i w0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + 8 * i));
        const __m256i w1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + 8 * i + 16));
        const __m256i m0 = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_shuffle_epi8(q0, interleave)), w0), 8);
        const __m256i m1 = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_shuffle_epi8(q1, interleave)), w1), 8);
        const __m128i p01 = _mm_packs_epi32(_mm256_castsi256_si128(m0), _mm256_extracti128_si256(m0, 1));
        const __m128i p23 = _mm_packs_epi32(_mm256_castsi256_si128(m1), _mm256_extracti128_si256(m1, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(p01, p23));
    }
    BlendColumnsPortable(line, first + i, weights + 8 * i, count - i, out + i);
}
#endif

void DrawBilinear(ImageView source, Image& destination, int dx, int dy, int dw, int dh, Range columns,
                  Range rows, const ResampleTuning& tuning, bool vector)
{
    const int width = columns.Size();
    std::vector<BilinearTap> columnTaps(static_cast<std::size_t>(width));
    int low = INT_MAX;
    int high = 0;
    for (int i = 0; i < width; ++i) {
        const BilinearTap tap = BilinearSourceTap(source.Width(), dw, columns.first + i);
        columnTaps[std::size_t(i)] = tap;
        low = std::min(low, tap.first);
        high = std::max(high, std::min(tap.first + 1, source.Width() - 1));
    }
    const int span = high - low + 1;
    std::vector<int> first(static_cast<std::size_t>(width));
    // Per destination column, the weights of its two source columns repeated for the 4 channels.
    std::vector<std::int16_t> weights(std::size_t(width) * 8);
    for (int i = 0; i < width; ++i) {
        first[std::size_t(i)] = columnTaps[std::size_t(i)].first - low;
        for (int c = 0; c < 4; ++c) {
            weights[std::size_t(8 * i + 2 * c)] = static_cast<std::int16_t>(columnTaps[std::size_t(i)].weight);
            weights[std::size_t(8 * i + 2 * c + 1)] = static_cast<std::int16_t>(256 - columnTaps[std::size_t(i)].weight);
        }
    }
    std::vector<BilinearTap> rowTaps(static_cast<std::size_t>(rows.Size()));
    for (int j = rows.first; j < rows.last; ++j)
        rowTaps[std::size_t(j - rows.first)] = BilinearSourceTap(source.Height(), dh, j);

    ForRowChunks(tuning, rows.first, rows.last, span + width, [&](int firstRow, int lastRow) {
        std::vector<Pixel> line(std::size_t(span) + 1);
        for (int j = firstRow; j < lastRow; ++j) {
            Pixel* out = destination.Row(dy + j) + dx + columns.first;
            const BilinearTap tap = rowTaps[std::size_t(j - rows.first)];
            if (j > firstRow && tap == rowTaps[std::size_t(j - 1 - rows.first)]) {
                std::memcpy(out, destination.Row(dy + j - 1) + dx + columns.first, std::size_t(width) * sizeof(Pixel));
                continue;
            }
            const Pixel* upper = source.Row(tap.first) + low;
            const Pixel* lower = source.Row(std::min(tap.first + 1, source.Height() - 1)) + low;
#if IMAGING_RESAMPLE_X86
            if (vector) {
                BlendRowsAvx2(upper, lower, span, unsigned(tap.weight), line.data());
                line[std::size_t(span)] = line[std::size_t(span - 1)];
                BlendColumnsAvx2(line.data(), first.data(), weights.data(), width, out);
                continue;
            }
#endif
            BlendRowsPortable(upper, lower, span, unsigned(tap.weight), line.data());
            line[std::size_t(span)] = line[std::size_t(span - 1)];
            BlendColumnsPortable(line.data(), first.data(), weights.data(), width, out);
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Separable filtering

// The mapping lists of a range of destination indices, each turned into a run of consecutive
// source indices: repeated indices have their weights added and gaps get weight 0. The sum over
// the run is the same integer as over the list. Each run is padded with a zero weight to an even
// length so that the vector loops can take taps two at a time.
struct ContiguousLists {
    std::vector<int> start;
    std::vector<int> count;
    std::vector<int> offset;
    std::vector<std::int32_t> weights;
    // For the vector loops: each weight repeated for the 4 channels (list i from 4 * offset[i]).
    std::vector<std::int32_t> spreadWeights;
    int low = INT_MAX;
    int high = INT_MIN;
    long long taps = 0;
    bool fitsInt16 = true;
};

ContiguousLists BuildContiguousLists(int sourceLength, int destinationLength, Range range, StretchFilter filter,
                                     bool spread)
{
    ContiguousLists lists;
    lists.start.reserve(std::size_t(range.Size()));
    lists.count.reserve(std::size_t(range.Size()));
    lists.offset.reserve(std::size_t(range.Size()));
    for (int i = range.first; i < range.last; ++i) {
        const MappingList list = BuildMappingList(sourceLength, destinationLength, i, filter);
        int low = INT_MAX;
        int high = INT_MIN;
        for (const auto& [index, weight] : list) {
            low = std::min(low, index);
            high = std::max(high, index);
        }
        const int count = high - low + 1;
        const int offset = static_cast<int>(lists.weights.size());
        lists.weights.resize(lists.weights.size() + std::size_t((count + 1) & ~1), 0);
        for (const auto& [index, weight] : list)
            lists.weights[std::size_t(offset + index - low)] += weight;
        lists.start.push_back(low);
        lists.count.push_back(count);
        lists.offset.push_back(offset);
        lists.low = std::min(lists.low, low);
        lists.high = std::max(lists.high, high);
        lists.taps += count;
    }
    for (const std::int32_t w : lists.weights)
        if (w < INT16_MIN || w > INT16_MAX)
            lists.fitsInt16 = false;
    if (spread) {
        lists.spreadWeights.reserve(lists.weights.size() * 4);
        for (const std::int32_t w : lists.weights)
            lists.spreadWeights.insert(lists.spreadWeights.end(), 4, w);
    }
    return lists;
}

inline std::uint8_t FinishChannel(std::int32_t sum, bool limited)
{
    if (limited)
        return static_cast<std::uint8_t>(std::clamp(sum >> 16, 0, 255));
    return static_cast<std::uint8_t>((sum >> 16) & 0xFF);
}

// Column sums: sums[4 * x + c] = sum over taps of weight * channel c of rows[t][x], for `count`
// pixels from the start of the rows.
void ColumnSumsPortable(const Pixel* const* rows, const std::int32_t* weights, int taps, int count,
                        std::int32_t* sums)
{
    std::fill(sums, sums + 4 * std::size_t(count), 0);
    for (int t = 0; t < taps; ++t) {
        const std::int32_t w = weights[t];
        if (w == 0)
            continue;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(rows[t]);
        for (int k = 0; k < 4 * count; ++k)
            sums[k] += w * std::int32_t(bytes[k]);
    }
}

// One destination row from the column sums: out[i] from the run of column sums of column list i.
void RowFromSumsPortable(const std::int32_t* sums, const ContiguousLists& lists, int sumsStart, bool limited, Pixel* out)
{
    const int width = static_cast<int>(lists.start.size());
    for (int i = 0; i < width; ++i) {
        const std::int32_t* s = sums + 4 * std::size_t(lists.start[std::size_t(i)] - sumsStart);
        const std::int32_t* w = lists.weights.data() + lists.offset[std::size_t(i)];
        std::int32_t total[4] = {0, 0, 0, 0};
        for (int t = 0; t < lists.count[std::size_t(i)]; ++t)
            for (int c = 0; c < 4; ++c)
                total[c] += w[t] * s[4 * t + c];
        std::uint8_t bytes[4];
        for (int c = 0; c < 4; ++c)
            bytes[c] = FinishChannel(total[c], limited);
        std::memcpy(out + i, bytes, sizeof(Pixel));
    }
}

#if IMAGING_RESAMPLE_X86
// `taps` is even; weights fit 16 bits, so two rows at a time go through one multiply-add of
// interleaved 16-bit channel values.
__attribute__((target("avx2"))) void ColumnSumsAvx2(const Pixel* const* rows, const std::int32_t* weights, int taps,
                                                    int count, std::int32_t* sums)
{
    std::int32_t pairWeights[64];
    std::vector<std::int32_t> manyPairWeights;
    std::int32_t* pairs = pairWeights;
    if (taps / 2 > 64) {
        manyPairWeights.resize(std::size_t(taps / 2));
        pairs = manyPairWeights.data();
    }
    for (int t = 0; t < taps; t += 2)
        pairs[t / 2] = static_cast<std::int32_t>(std::uint32_t(std::uint16_t(weights[t])) |
                                                 (std::uint32_t(std::uint16_t(weights[t + 1])) << 16));
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        __m256i low = _mm256_setzero_si256();   // pixels 0 and 2
        __m256i high = _mm256_setzero_si256();  // pixels 1 and 3
        for (int t = 0; t < taps; t += 2) {
            const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + x)));
            const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t + 1] + x)));
            const __m256i w = _mm256_set1_epi32(pairs[t / 2]);
            low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), w));
            high = _mm256_add_epi32(high, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), w));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + 4 * x), _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + 4 * x + 8), _mm256_permute2x128_si256(low, high, 0x31));
    }
    if (x < count) {
        std::vector<const Pixel*> rest(rows, rows + taps);
        for (auto& row : rest)
            row += x;
        ColumnSumsPortable(rest.data(), weights, taps, count - x, sums + 4 * x);
    }
}

// The run of each list is read two column sums (8 lanes) at a time; the sums buffer has one spare
// zero column so that the padding tap stays inside it.
__attribute__((target("avx2"))) void RowFromSumsAvx2(const std::int32_t* sums, const ContiguousLists& lists,
                                                     int sumsStart, bool limited, Pixel* out)
{
    const int width = static_cast<int>(lists.start.size());
    const __m128i byteMask = _mm_set1_epi32(0xFF);
    for (int i = 0; i < width; ++i) {
        const std::int32_t* s = sums + 4 * std::size_t(lists.start[std::size_t(i)] - sumsStart);
        const std::int32_t* w = lists.spreadWeights.data() + 4 * std::size_t(lists.offset[std::size_t(i)]);
        const int taps = (lists.count[std::size_t(i)] + 1) & ~1;
        __m256i total = _mm256_setzero_si256();
        for (int t = 0; t < taps; t += 2) {
            const __m256i weights = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 4 * t));
            const __m256i values = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * t));
            total = _mm256_add_epi32(total, _mm256_mullo_epi32(values, weights));
        }
        __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
        sum = limited ? _mm_srai_epi32(sum, 16) : _mm_and_si128(_mm_srli_epi32(sum, 16), byteMask);
        sum = _mm_packs_epi32(sum, sum);
        out[i] = static_cast<Pixel>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
    }
}
#endif

void DrawSeparable(ImageView source, StretchFilter filter, Image& destination, int dx, int dy, int dw, int dh,
                   Range columns, Range rows, const ResampleTuning& tuning, bool vector)
{
    const ContiguousLists columnLists = BuildContiguousLists(source.Width(), dw, columns, filter, vector);
    const ContiguousLists rowLists = BuildContiguousLists(source.Height(), dh, rows, filter, false);
    const bool limited = filter == StretchFilter::Lanczos || filter == StretchFilter::Mitchell;
    vector = vector && rowLists.fitsInt16;
    const int sumsStart = columnLists.low;
    const int sumsCount = columnLists.high - columnLists.low + 1;
    const long long workPerRow =
        sumsCount * (rowLists.taps / std::max(1, rows.Size()) + 1) + columnLists.taps;

    ForRowChunks(tuning, rows.first, rows.last, workPerRow, [&](int firstRow, int lastRow) {
        // One spare zero column after the sums for the padding tap of the last runs.
        std::vector<std::int32_t> sums(4 * (std::size_t(sumsCount) + 1), 0);
        std::vector<const Pixel*> sourceRows;
        for (int j = firstRow; j < lastRow; ++j) {
            const std::size_t r = std::size_t(j - rows.first);
            const int start = rowLists.start[r];
            const int count = rowLists.count[r];
            const int taps = (count + 1) & ~1;
            sourceRows.clear();
            for (int t = 0; t < taps; ++t)
                sourceRows.push_back(source.Row(start + std::min(t, count - 1)) + sumsStart);
            const std::int32_t* rowWeights = rowLists.weights.data() + rowLists.offset[r];
            Pixel* out = destination.Row(dy + j) + dx + columns.first;
#if IMAGING_RESAMPLE_X86
            if (vector) {
                ColumnSumsAvx2(sourceRows.data(), rowWeights, taps, sumsCount, sums.data());
                RowFromSumsAvx2(sums.data(), columnLists, sumsStart, limited, out);
                continue;
            }
#endif
            ColumnSumsPortable(sourceRows.data(), rowWeights, taps, sumsCount, sums.data());
            RowFromSumsPortable(sums.data(), columnLists, sumsStart, limited, out);
        }
    });
}

constexpr Resampler kResamplers[] = {
    {StretchFilter::Nearest, "nearest", "Pixel resize"},
    {StretchFilter::Linear, "linear", "Bilinear resample"},
    {StretchFilter::Spline, "spline", "Spline resample"},
    {StretchFilter::Lanczos, "lanczos", "Lanczos resample"},
    {StretchFilter::Mitchell, "mitchell", "Mitchell resample"},
};

}  // namespace

std::span<const Resampler> Resamplers() { return kResamplers; }

const Resampler* FindResampler(std::string_view name)
{
    for (const Resampler& resampler : kResamplers)
        if (resampler.name == name)
            return &resampler;
    return nullptr;
}

void DrawScaled(const Image& source, StretchFilter filter, Image& destination, int dx, int dy, int dw, int dh)
{
    if (&source == &destination && !source.Empty()) {
        const Image copy = source;
        DrawScaled(ImageView(copy), filter, destination, dx, dy, dw, dh);
        return;
    }
    DrawScaled(ImageView(source), filter, destination, dx, dy, dw, dh);
}

void DrawScaled(ImageView source, StretchFilter filter, Image& destination, int dx, int dy, int dw, int dh)
{
    if (dw <= 0 || dh <= 0 || source.Empty() || destination.Empty())
        return;
    const Range columns = VisibleRange(dx, dw, destination.Width());
    const Range rows = VisibleRange(dy, dh, destination.Height());
    if (columns.Size() == 0 || rows.Size() == 0)
        return;
    const ResampleTuning tuning = GetResampleTuning();
    const bool vector = tuning.useVectorInstructions && CpuHasAvx2();
    switch (ChooseResampleMethod(source.Width(), source.Height(), dw, dh, filter)) {
    case ResampleMethod::Copy:
        CopyVisible(source, destination, dx, dy, columns, rows);
        break;
    case ResampleMethod::Nearest:
        DrawNearest(source, destination, dx, dy, dw, dh, columns, rows, tuning);
        break;
    case ResampleMethod::Bilinear:
        DrawBilinear(source, destination, dx, dy, dw, dh, columns, rows, tuning, vector);
        break;
    case ResampleMethod::Separable:
        DrawSeparable(source, filter, destination, dx, dy, dw, dh, columns, rows, tuning, vector);
        break;
    }
}

int ScaledSourceRowsEnd(int sourceWidth, int sourceHeight, int dw, int dh, StretchFilter filter, int first, int count)
{
    const ResampleMethod method = ChooseResampleMethod(sourceWidth, sourceHeight, dw, dh, filter);
    int end = 0;
    for (int j = first; j < first + count; ++j) {
        switch (method) {
        case ResampleMethod::Copy:
            end = std::max(end, j + 1);
            break;
        case ResampleMethod::Nearest:
            end = std::max(end, NearestSourceIndex(sourceHeight, dh, j) + 1);
            break;
        case ResampleMethod::Bilinear:
            end = std::max(end, std::min(BilinearSourceTap(sourceHeight, dh, j).first + 1, sourceHeight - 1) + 1);
            break;
        case ResampleMethod::Separable:
            for (const auto& [index, weight] : BuildMappingList(sourceHeight, dh, j, filter))
                end = std::max(end, index + 1);
            break;
        }
    }
    return std::min(end, sourceHeight);
}

Image Resize(const Image& source, int width, int height, StretchFilter filter)
{
    Image result(width, height);
    if (source.Empty())
        throw Error("There is no picture to resize");
    DrawScaled(source, filter, result, 0, 0, width, height);
    return result;
}

}  // namespace imaging
