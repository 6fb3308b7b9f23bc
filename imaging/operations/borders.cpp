#include "imaging/operations/borders.h"

#include "imaging/error.h"

#include <cstdint>
#include <cstring>

namespace imaging {

Image AddBorders(const Image& image, int top, int bottom, int left, int right, Pixel colour)
{
    if (top < 0 || bottom < 0 || left < 0 || right < 0)
        throw Error("A border cannot be narrower than 0 pixels");
    const std::int64_t width = std::int64_t(image.Width()) + left + right;
    const std::int64_t height = std::int64_t(image.Height()) + top + bottom;
    CheckImageSize(width, height);
    Image result(int(width), int(height), colour | 0xFF000000);
    const std::size_t rowBytes = std::size_t(image.Width()) * sizeof(Pixel);
    for (int y = 0; y < image.Height(); ++y)
        std::memcpy(result.Row(top + y) + left, image.Row(y), rowBytes);
    return result;
}

}  // namespace imaging
