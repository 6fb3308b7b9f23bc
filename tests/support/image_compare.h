#pragma once

#include "imaging/image.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace testing_support {

// Equal size and pixels; on a difference, reports the sizes or the first few differing pixels.
::testing::AssertionResult ImagesEqual(const imaging::Image& expected, const imaging::Image& actual);

// An image from rows of pixels written out in the test.
imaging::Image ImageFromRows(std::initializer_list<std::initializer_list<imaging::Pixel>> rows);

// A deterministic image of the given size whose neighbouring pixels all differ, with alpha 255.
imaging::Image PatternImage(int width, int height, unsigned seed = 1);

std::string PixelText(imaging::Pixel p);

// A point of a picture and the colour expected there.
struct PixelSample {
    int x, y;
    imaging::Pixel expected;
};

// Checks the colour at each sample; a sample outside the picture fails the test.
void ExpectPixels(const imaging::Image& image, std::initializer_list<PixelSample> samples);

// How many pixels of [x0, x1) x [y0, y1) are exactly p; x1 or y1 below 0 reaches the picture's edge.
int CountPixels(const imaging::Image& image, imaging::Pixel p, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1);

}  // namespace testing_support
