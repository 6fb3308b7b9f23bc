#pragma once

#include "imaging/image.h"

#include <array>
#include <span>
#include <string_view>

namespace imaging {

// A 3 x 3 weighting: weights in row-major order (the row above from left to right, then the
// pixel's own row, then the row below) and the divisor of each weighted sum.
struct Kernel3x3 {
    std::array<int, 9> weights;
    int divisor;
};

// One of the fixed convolution effects.
struct ConvolutionEffect {
    int tag;                 // the command's number: 1, 2, ... in table order
    std::string_view name;   // the command-line name, e.g. "gaussian-blur"
    std::string_view title;  // the command's title, e.g. "Gaussian Blur"
    Kernel3x3 kernel;
};

// Every effect, in the order of their tags 1, 2, ... A new kernel is one row of this table: it is
// then an image command by its name too.
std::span<const ConvolutionEffect> ConvolutionEffects();

// The effect with this tag, or nullptr.
const ConvolutionEffect* FindConvolutionEffect(int tag);
// The effect with this command-line name, or nullptr.
const ConvolutionEffect* FindConvolutionEffect(std::string_view name);

// Weighs the 3 x 3 neighbourhood of every inner pixel, reading the image as it was before the
// call: for each of red, green and blue, s = the weighted sum (kernel applied as written, not
// mirrored), v = s / divisor truncated toward zero, then above 254 gives 255 and below 1 gives 0.
// The pixel takes the three values and alpha 255. The outermost rows and columns keep their
// pixels, and an image less than 3 pixels wide or high is left unchanged.
// Throws Error unless the divisor is within 1 ... 65535.
void Convolve3x3(Image& image, const Kernel3x3& kernel);

// The effect with this tag. Throws Error for a tag no effect has.
void Convolve3x3(Image& image, int tag);

}  // namespace imaging
