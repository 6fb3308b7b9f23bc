#pragma once

#include "imaging/image.h"

namespace imaging {

// A new (W + left + right) x (H + top + bottom) image filled with colour, made opaque (alpha 255),
// with the image's pixels copied in unchanged, their top-left corner at (left, top).
// Throws Error for a negative side or a result too large.
Image AddBorders(const Image& image, int top, int bottom, int left, int right, Pixel colour);

}  // namespace imaging
