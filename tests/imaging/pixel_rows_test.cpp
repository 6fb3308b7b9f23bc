#include "imaging/codecs/pixel_rows.h"
#include "imaging/image.h"

#include "operations/operation_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

using imaging::MakePixel;
using imaging::Pixel;
using operation_tests::LevelName;
using operation_tests::PathLimit;
using operation_tests::SimdLevels;

namespace {

// The obvious conversions, byte by byte.
Pixel FromThree(const std::uint8_t* p, bool rgb) { return rgb ? MakePixel(p[0], p[1], p[2]) : MakePixel(p[2], p[1], p[0]); }

void ToThree(Pixel p, std::uint8_t* out, bool rgb)
{
    out[0] = std::uint8_t(rgb ? imaging::Red(p) : imaging::Blue(p));
    out[1] = std::uint8_t(imaging::Green(p));
    out[2] = std::uint8_t(rgb ? imaging::Blue(p) : imaging::Red(p));
}

std::vector<std::uint8_t> RandomBytes(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes)
        b = std::uint8_t(random());
    return bytes;
}

// Every count up to a few vector steps past the widest, and each start one byte off alignment too,
// so that every tail and every unaligned load shows.
constexpr std::size_t kMaxCount = 75;
constexpr std::size_t kOffsets[] = {0, 1, 3};
// Written around the output to catch a store past its end.
constexpr std::uint8_t kGuard = 0xA5;

TEST(PixelRows, ThreeBytePixelsBecomeOpaquePixelsAtEveryLevel)
{
    for (const bool rgb : {true, false}) {
        for (imaging::SimdLevel level : SimdLevels()) {
            const PathLimit limit(level, 1);
            for (std::size_t offset : kOffsets) {
                for (std::size_t count = 0; count <= kMaxCount; ++count) {
                    const auto source = RandomBytes(offset + 3 * count, unsigned(count));
                    const std::uint8_t* in = source.data() + offset;
                    std::vector<Pixel> out(count + 2, 0xA5A5A5A5u);
                    (rgb ? imaging::RgbToPixels : imaging::BgrToPixels)(in, count, out.data() + 1);
                    const auto where = LevelName(level) + (rgb ? " RGB" : " BGR") + ", count " + std::to_string(count);
                    EXPECT_EQ(out.front(), 0xA5A5A5A5u) << where;
                    EXPECT_EQ(out.back(), 0xA5A5A5A5u) << where;
                    for (std::size_t i = 0; i < count; ++i)
                        ASSERT_EQ(out[i + 1], FromThree(in + 3 * i, rgb)) << where << ", pixel " << i;
                }
            }
        }
    }
}

TEST(PixelRows, PixelsBecomeThreeBytesAtEveryLevel)
{
    for (const bool rgb : {true, false}) {
        for (imaging::SimdLevel level : SimdLevels()) {
            const PathLimit limit(level, 1);
            for (std::size_t offset : kOffsets) {
                for (std::size_t count = 0; count <= kMaxCount; ++count) {
                    const auto random = RandomBytes(4 * count + 4, unsigned(count) + 100);
                    std::vector<Pixel> pixels(count + 1);
                    std::memcpy(pixels.data(), random.data(), 4 * count);
                    std::vector<std::uint8_t> out(offset + 3 * count + 1, kGuard);
                    (rgb ? imaging::PixelsToRgb : imaging::PixelsToBgr)(pixels.data(), count, out.data() + offset);
                    const auto where = LevelName(level) + (rgb ? " RGB" : " BGR") + ", count " + std::to_string(count);
                    for (std::size_t i = 0; i < offset; ++i)
                        EXPECT_EQ(out[i], kGuard) << where;
                    EXPECT_EQ(out.back(), kGuard) << where;
                    for (std::size_t i = 0; i < count; ++i) {
                        std::uint8_t expected[3];
                        ToThree(pixels[i], expected, rgb);
                        for (int c = 0; c < 3; ++c)
                            ASSERT_EQ(out[offset + 3 * i + std::size_t(c)], expected[c]) << where << ", pixel " << i;
                    }
                }
            }
        }
    }
}

TEST(PixelRows, IndexesTakeTheirPaletteEntriesAndAnIndexPastTheEndFails)
{
    for (imaging::SimdLevel level : SimdLevels()) {
        const PathLimit limit(level, 1);
        for (std::size_t paletteSize : {1u, 2u, 7u, 16u, 200u, 256u}) {
            std::vector<Pixel> palette(paletteSize);
            for (std::size_t i = 0; i < paletteSize; ++i)
                palette[i] = Pixel(0x9E3779B9u * unsigned(i + 1));
            for (std::size_t count = 0; count <= kMaxCount; ++count) {
                auto indexes = RandomBytes(count + 1, unsigned(count * 7 + paletteSize));
                for (auto& index : indexes)
                    index = std::uint8_t(index % paletteSize);
                const auto where = LevelName(level) + ", palette " + std::to_string(paletteSize) + ", count " +
                                   std::to_string(count);
                std::vector<Pixel> out(count + 1, 0xA5A5A5A5u);
                ASSERT_TRUE(imaging::IndexesToPixels(indexes.data() + 1, count, palette.data(), paletteSize, out.data()))
                    << where;
                EXPECT_EQ(out.back(), 0xA5A5A5A5u) << where;
                for (std::size_t i = 0; i < count; ++i)
                    ASSERT_EQ(out[i], palette[indexes[i + 1]]) << where << ", pixel " << i;

                // One index past the palette, at every place in turn.
                if (paletteSize == 256)
                    continue;
                for (std::size_t bad = 0; bad < count; ++bad) {
                    auto damaged = indexes;
                    damaged[bad + 1] = std::uint8_t(paletteSize);
                    EXPECT_FALSE(imaging::IndexesToPixels(damaged.data() + 1, count, palette.data(), paletteSize,
                                                          out.data()))
                        << where << ", bad index at " << bad;
                }
            }
        }
    }
}

}  // namespace
