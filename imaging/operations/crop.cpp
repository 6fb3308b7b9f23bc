#include "imaging/operations/crop.h"

#include "imaging/error.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace imaging {
namespace {

// Nearest integer, halves to even (the default rounding mode), for values known to be in range.
int RoundHalfEven(double value) { return int(std::nearbyint(value)); }

}  // namespace

std::optional<PixelArea> CropArea(int imageWidth, int imageHeight, const SelectionRect& selection)
{
    // Differences of single-precision coordinates are taken exactly, in double precision.
    double left = selection.left;
    double top = selection.top;
    double right = selection.right;
    double bottom = selection.bottom;
    if (std::isnan(left) || std::isnan(top) || std::isnan(right) || std::isnan(bottom))
        return std::nullopt;
    left = std::max(left, 0.0);
    top = std::max(top, 0.0);
    right = std::min(right, double(imageWidth));
    bottom = std::min(bottom, double(imageHeight));
    if (left > right || top > bottom)
        return std::nullopt;
    // Now 0 <= left <= right <= width (and the same downward), so every rounding fits an int.
    PixelArea area;
    area.x = RoundHalfEven(left);
    area.y = RoundHalfEven(top);
    // Rounding the start and the size separately can reach one pixel past the image
    // (left 1.5 and right 11 on an 11-pixel row give column 2 and 10 pixels): such an area stops
    // at the image's edge.
    area.width = std::min(RoundHalfEven(right - left), imageWidth - area.x);
    area.height = std::min(RoundHalfEven(bottom - top), imageHeight - area.y);
    if (area.width <= 0 || area.height <= 0)
        return std::nullopt;
    return area;
}

Image Crop(const Image& image, const SelectionRect& selection)
{
    const std::optional<PixelArea> area = CropArea(image.Width(), image.Height(), selection);
    if (!area)
        throw Error("The selection lies outside the picture");
    Image result = Image::Uninitialised(area->width, area->height);  // every row is copied below
    const std::size_t rowBytes = std::size_t(area->width) * sizeof(Pixel);
    for (int y = 0; y < area->height; ++y)
        std::memcpy(result.Row(y), image.Row(area->y + y) + area->x, rowBytes);
    return result;
}

}  // namespace imaging
