#pragma once

#include "imaging/image.h"

#include <array>

namespace testing_support {

// One convolution effect written out again, with the menu item and the button the image editor
// runs it from, so that a changed weight, or a control wired to another effect, shows.
struct ConvolutionCase {
    int tag;
    const char* name;  // the effect's name in the image core's table and on pixmend-batch's command line
    const char* button;
    const char* menuItem;
    std::array<int, 9> weights;
    int divisor;
};

inline const ConvolutionCase kConvolutionCases[] = {
    {1, "blur", "BlurBtn", "MenuBlur", {3, 3, 3, 3, 8, 3, 3, 3, 3}, 32},
    {2, "gaussian-blur", "GaussianBlurBtn", "MenuGaussianBlur", {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16},
    {3, "soften", "SoftenBtn", "MenuSoften", {2, 2, 2, 2, 0, 2, 2, 2, 2}, 16},
    {4, "sharpen", "SharpenBtn", "MenuSharpen", {-1, -1, -1, -1, 16, -1, -1, -1, -1}, 8},
    {5, "enhance", "EnhanceBtn", "MenuEnhance", {1, -2, 1, -2, 5, -2, 1, -2, 1}, 1},
    {6, "edge-enhance", "EdgeEnhanceBtn", "MenuEdgeEnhance", {0, -1, 0, -1, 5, -1, 0, -1, 0}, 1},
    {7, "emboss", "EmbossBtn", "MenuEmboss", {1, 0, 1, 0, 0, 0, 1, 0, -2}, 1},
    {8, "find-edges-down", "FindEdgesHBtn", "MenuFindEdgesH", {1, 1, 1, 1, -2, 1, -1, -1, -1}, 1},
    {9, "find-edges-up", "FindEdgesVBtn", "MenuFindEdgesV", {-1, -1, -1, 1, -2, 1, 1, 1, 1}, 1},
};

// The plain computation: 64-bit sums (no kernel here comes near the 32-bit range), C++ division
// (which truncates toward zero) and the two-sided limiting, reading a full copy.
inline imaging::Image ReferenceConvolve(const imaging::Image& source, const std::array<int, 9>& k, int divisor)
{
    imaging::Image result = source;
    if (source.Width() < 3 || source.Height() < 3)
        return result;
    for (int y = 1; y < source.Height() - 1; ++y) {
        for (int x = 1; x < source.Width() - 1; ++x) {
            unsigned channels[3];
            for (int c = 0; c < 3; ++c) {
                const int shift = 16 - 8 * c;  // red, green, blue
                const auto P = [&](int dx, int dy) { return static_cast<long long>((source.At(x + dx, y + dy) >> shift) & 0xFF); };
                const long long s = k[0] * P(-1, -1) + k[1] * P(0, -1) + k[2] * P(1, -1) + k[3] * P(-1, 0) +
                                    k[4] * P(0, 0) + k[5] * P(1, 0) + k[6] * P(-1, 1) + k[7] * P(0, 1) +
                                    k[8] * P(1, 1);
                const long long v = s / divisor;
                channels[c] = v > 254 ? 255u : v < 1 ? 0u : unsigned(v);
            }
            result.At(x, y) = imaging::MakePixel(channels[0], channels[1], channels[2], 255);
        }
    }
    return result;
}

}  // namespace testing_support
