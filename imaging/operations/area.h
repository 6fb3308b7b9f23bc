#pragma once

#include "imaging/image.h"
#include "imaging/operations/crop.h"

#include <functional>

namespace imaging {

// Writes into `area` of destination what `change` makes of the same area of source, taken as a
// picture of its own; the rest of destination keeps its pixels. This is how a view that shows
// only part of a large picture adjusts just that part: for a pointwise change the pixels inside
// the area are exactly those of changing the whole source.
// Throws Error, leaving destination as it was, unless source and destination have one size, the
// area is a non-empty part of it and the change keeps the size of what it is given.
void ChangeArea(const Image& source, const PixelArea& area, const std::function<void(Image&)>& change,
                Image& destination);

}  // namespace imaging
