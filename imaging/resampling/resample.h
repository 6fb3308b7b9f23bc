#pragma once

#include "imaging/image.h"

namespace imaging {

// Draws `source`, scaled with `filter` to a dw x dh rectangle whose top-left corner is at (dx, dy)
// of `destination`. Every pixel of the rectangle that lies inside the destination is replaced (no
// blending); the rest of the rectangle is not computed at all, and each computed pixel is exactly
// what drawing the whole rectangle would give, so a zoomed view draws only its visible window. A
// rectangle with dw or dh of 0 or less draws nothing, and so does an empty source.
void DrawScaled(const Image& source, StretchFilter filter, Image& destination, int dx, int dy, int dw,
                int dh);

// A new width x height image holding `source` drawn with `filter`. Throws Error when the size is
// not acceptable or the source is empty.
Image Resize(const Image& source, int width, int height, StretchFilter filter);

}  // namespace imaging
