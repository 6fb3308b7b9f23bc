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

}  // namespace testing_support
