#include "imaging/operations/parallel.h"

#include "operation_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

TEST(OperationBands, EveryItemExactlyOnce)
{
    for (int threads : {1, 2, 3, 7}) {
        imaging::SetOperationThreads(threads);
        for (std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(5), std::size_t(1000)}) {
            std::vector<std::atomic<int>> seen(count);
            imaging::ForEachBand(count, 1, [&](std::size_t begin, std::size_t end) {
                for (std::size_t i = begin; i < end; ++i)
                    ++seen[i];
            });
            for (std::size_t i = 0; i < count; ++i)
                EXPECT_EQ(1, seen[i].load()) << threads << " threads, item " << i << " of " << count;
            EXPECT_EQ(std::min<std::size_t>(count, std::size_t(threads)), imaging::BandCount(count, 1));
        }
    }
    imaging::SetOperationThreads(0);
}

TEST(OperationBands, SmallWorkStaysOnOneBand)
{
    imaging::SetOperationThreads(8);
    EXPECT_EQ(1u, imaging::BandCount(1000, 2000));
    EXPECT_EQ(2u, imaging::BandCount(4000, 2000));
    imaging::SetOperationThreads(0);
}

// The operation tests rely on this size being split when threads are allowed.
TEST(OperationBands, BandedTestSizeIsSplit)
{
    imaging::SetOperationThreads(3);
    const auto size = operation_tests::kBandedSize;
    EXPECT_EQ(3u, imaging::BandCount(std::size_t(size.width) * std::size_t(size.height), imaging::kMinPixelsPerBand));
    EXPECT_EQ(3u, imaging::BandCount(std::size_t(size.height - 2), imaging::kMinPixelsPerBand / std::size_t(size.width)));
    imaging::SetOperationThreads(0);
}

TEST(OperationBands, FailureOfABandIsRethrown)
{
    imaging::SetOperationThreads(4);
    EXPECT_THROW(imaging::ForEachBand(100, 1,
                                      [](std::size_t begin, std::size_t) {
                                          if (begin > 0)
                                              throw std::runtime_error("band failed");
                                      }),
                 std::runtime_error);
    imaging::SetOperationThreads(0);
}

}  // namespace
