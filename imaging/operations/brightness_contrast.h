#pragma once

#include "imaging/image.h"

#include <array>
#include <cstdint>

namespace imaging {

// The range of the brightness offset and of the contrast amount.
inline constexpr int kMinAdjustment = -255;
inline constexpr int kMaxAdjustment = 255;

// Adds offset to red, green and blue, each limited to 0 ... 255; alpha becomes 255.
// Throws Error unless offset is within -255 ... 255.
void AdjustBrightness(Image& image, int offset);

// The contrast lookup table: with t(i) = (|128 - i| * amount) / 256 truncated toward zero,
// T[i] = i - t(i) for i up to 126 and T[i] = i + t(i) from 127 on, each limited to 0 ... 255.
// A positive amount pushes values away from 128, a negative one pulls them toward it.
// Throws Error unless amount is within -255 ... 255.
std::array<std::uint8_t, 256> ContrastTable(int amount);

// Every red, green and blue value v becomes ContrastTable(amount)[v]; alpha becomes 255.
// Throws Error unless amount is within -255 ... 255.
void AdjustContrast(Image& image, int amount);

}  // namespace imaging
