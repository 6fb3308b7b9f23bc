#pragma once

#include "imaging/image.h"

namespace imaging {

// Red, green and blue become 255 minus their value (the pixel exclusive-or 0x00FFFFFF); alpha stays.
void Invert(Image& image);

// Every pixel becomes the grey I = (61 R + 174 G + 21 B) >> 8 in red, green and blue, alpha 255.
// The weights add up to 256, so white stays white.
void Grayscale(Image& image);

}  // namespace imaging
