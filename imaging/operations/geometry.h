#pragma once

#include "imaging/image.h"
#include "imaging/row_source.h"

#include <memory>

namespace imaging {

// Turns the image upside down: row y and row H - 1 - y trade places (an odd middle row stays).
void Flip(Image& image);

// Reverses every row left to right (an odd middle column stays).
void Mirror(Image& image);

// A quarter turn clockwise: the result is H wide and W high and the pixel at (x, y) moves to
// (H - 1 - y, x), all four channels unchanged. The source's top row becomes the right column.
void RotateQuarterClockwise(Image& image);

// The results of Flip, Mirror and RotateQuarterClockwise on source, made a band of rows at a time
// as they are asked for, in a buffer of one band: a result that goes straight to a file is then
// never whole in memory beside its source. Each gives exactly the pixels the function above
// gives. source's pixels must outlive the result, unchanged. The bands are made on the calling thread.
std::unique_ptr<RowSource> FlippedRows(ImageView source);
std::unique_ptr<RowSource> MirroredRows(ImageView source);
std::unique_ptr<RowSource> RotatedQuarterClockwiseRows(ImageView source);

}  // namespace imaging
