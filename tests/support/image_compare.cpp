/*
 * Helpers for tests that check imaging::Image pictures: they compare two pictures, build pictures
 * from written-out rows or a seeded pattern, check sampled pixels and count pixels of one colour.
 * Pixels are printed through PixelText, so failure messages show colours as hexadecimal.
 */
#include "support/image_compare.h"

#include <cstdio>

namespace testing_support {

// Prints the pixel as eight uppercase hex digits with leading zeros, so the value 0xFF00FF00 reads
// "FF00FF00" in messages.
std::string PixelText(imaging::Pixel p)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(p));
    return text;
}

::testing::AssertionResult ImagesEqual(const imaging::Image& expected, const imaging::Image& actual)
{
    if (expected.Width() != actual.Width() || expected.Height() != actual.Height()) {
        return ::testing::AssertionFailure() << "size " << actual.Width() << " x " << actual.Height() << ", expected "
                                             << expected.Width() << " x " << expected.Height();
    }
    // The failure is built up while scanning but is returned only if some pixel differs.
    auto failure = ::testing::AssertionFailure();
    int differences = 0;
    for (int y = 0; y < expected.Height(); ++y) {
        for (int x = 0; x < expected.Width(); ++x) {
            if (expected.At(x, y) == actual.At(x, y))
                continue;
            // All differences are counted, but only the first five are described, so with 7
            // differing pixels the message lists five and ends "7 pixels differ".
            if (++differences <= 5)
                failure << "(" << x << ", " << y << ") is " << PixelText(actual.At(x, y)) << ", expected "
                        << PixelText(expected.At(x, y)) << "; ";
        }
    }
    if (differences == 0)
        return ::testing::AssertionSuccess();
    return failure << differences << " pixels differ";
}

imaging::Image ImageFromRows(std::initializer_list<std::initializer_list<imaging::Pixel>> rows)
{
    // The width comes from the first row alone. Rows fill the picture from the top.
    imaging::Image image(int(rows.begin()->size()), int(rows.size()));
    int y = 0;
    for (const auto& row : rows) {
        int x = 0;
        for (imaging::Pixel p : row)
            image.At(x++, y) = p;
        ++y;
    }
    return image;
}

imaging::Image PatternImage(int width, int height, unsigned seed)
{
    imaging::Image image(width, height);
    // Each pixel advances a linear congruential state. Its upper 24 bits become the colour, and
    // alpha is forced to 0xFF.
    unsigned state = seed * 2654435761u + 1;
    for (imaging::Pixel& p : image.Pixels()) {
        state = state * 1664525u + 1013904223u;
        p = 0xFF000000u | (state >> 8);
    }
    return image;
}

void ExpectPixels(const imaging::Image& image, std::initializer_list<PixelSample> samples)
{
    for (const PixelSample& s : samples) {
        // ASSERT_TRUE returns only from this helper, so a sample outside the picture also skips
        // the samples after it.
        ASSERT_TRUE(s.x < image.Width() && s.y < image.Height()) << s.x << "," << s.y;
        EXPECT_EQ(PixelText(s.expected), PixelText(image.At(s.x, s.y))) << "at " << s.x << "," << s.y;
    }
}

int CountPixels(const imaging::Image& image, imaging::Pixel p, int x0, int y0, int x1, int y1)
{
    // A negative end means the picture's edge: x1 = -1 on a 10-wide picture becomes 10.
    if (x1 < 0)
        x1 = image.Width();
    if (y1 < 0)
        y1 = image.Height();
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += image.At(x, y) == p;
    return n;
}

}  // namespace testing_support
