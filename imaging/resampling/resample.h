#pragma once

#include "imaging/image.h"

#include <span>
#include <string_view>

namespace imaging {

// A filter offered for resizing: its name on pixmend-batch's command line and the caption the
// Resize Image panel lists it under.
struct Resampler {
    StretchFilter filter;
    std::string_view name;     // e.g. "lanczos"
    std::string_view caption;  // e.g. "Lanczos resample"
};

// Every resampler, in the order the Resize Image panel lists them (its index is the number of the
// resampler there).
std::span<const Resampler> Resamplers();
// The resampler of this command-line name, or nullptr.
const Resampler* FindResampler(std::string_view name);

// Draws `source`, scaled with `filter` to a dw x dh rectangle whose top-left corner is at (dx, dy)
// of `destination`. Every pixel of the rectangle that lies inside the destination is replaced (no
// blending); the rest of the rectangle is not computed at all, and each computed pixel is exactly
// what drawing the whole rectangle would give, so a zoomed view draws only its visible window. A
// rectangle with dw or dh of 0 or less draws nothing, and so does an empty source.
void DrawScaled(const Image& source, StretchFilter filter, Image& destination, int dx, int dy, int dw,
                int dh);

// The same with the source's pixels held elsewhere (see ImageView); source and destination must
// not share pixels.
void DrawScaled(ImageView source, StretchFilter filter, Image& destination, int dx, int dy, int dw, int dh);

// How many of the source's top rows drawing it as a dw x dh rectangle reads for the rectangle's rows
// [first, first + count): one past the lowest row read. For work that draws a picture while its
// lower rows are still being read.
int ScaledSourceRowsEnd(int sourceWidth, int sourceHeight, int dw, int dh, StretchFilter filter, int first, int count);

// A new width x height image holding `source` drawn with `filter`. Throws Error when the size is
// not acceptable or the source is empty.
Image Resize(const Image& source, int width, int height, StretchFilter filter);

}  // namespace imaging
