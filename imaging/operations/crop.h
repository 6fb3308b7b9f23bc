#pragma once

#include "imaging/image.h"

#include <optional>

namespace imaging {

// A selection rectangle in image pixel coordinates (x to the right, y down, the top-left pixel
// at 0, 0); right and bottom are exclusive.
struct SelectionRect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// Whole pixels of an image: columns x ... x + width - 1, rows y ... y + height - 1.
struct PixelArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The pixels a crop keeps: the rectangle is limited to the image (left and top below 0 become 0,
// right beyond the width becomes the width, bottom beyond the height the height); the area starts
// at column round(left) and row round(top) and is round(right - left) wide and
// round(bottom - top) high (halves to even), never reaching past the image. Nothing when the
// limited rectangle has no whole pixel inside the image: it lies outside, touches the image only
// along an edge, or is too thin.
std::optional<PixelArea> CropArea(int imageWidth, int imageHeight, const SelectionRect& selection);

// A copy of the pixels CropArea names. Throws Error("The selection lies outside the picture")
// when CropArea gives nothing, so that an image never becomes empty.
Image Crop(const Image& image, const SelectionRect& selection);

}  // namespace imaging
