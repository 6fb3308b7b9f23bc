#pragma once

#include "imaging/image.h"

namespace imaging {

// Turns the image upside down: row y and row H - 1 - y trade places (an odd middle row stays).
void Flip(Image& image);

// Reverses every row left to right (an odd middle column stays).
void Mirror(Image& image);

// A quarter turn clockwise: the result is H wide and W high and the pixel at (x, y) moves to
// (H - 1 - y, x), all four channels unchanged. The source's top row becomes the right column.
void RotateQuarterClockwise(Image& image);

}  // namespace imaging
