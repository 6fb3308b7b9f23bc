#include "imaging/image.h"

#include "imaging/error.h"

#include <string>

namespace imaging {

void CheckImageSize(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0)
        throw Error("Invalid picture size: " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
    // Compared by division so that absurd dimensions cannot overflow the product.
    if (width > kMaxImagePixels / height)
        throw Error("Picture too large: " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels (at most " + std::to_string(kMaxImagePixels) + " pixels)");
}

Image::Image(int width, int height, Pixel fill)
{
    CheckImageSize(width, height);
    width_ = width;
    height_ = height;
    pixels_.assign(std::size_t(width) * std::size_t(height), fill);
}

void ComposeOntoBlack(Image& image)
{
    for (Pixel& p : image.Pixels()) {
        const unsigned a = Alpha(p);
        if (a == 255)
            continue;
        const auto scale = [a](unsigned v) { return (v * a + 127) / 255; };
        p = MakePixel(scale(Red(p)), scale(Green(p)), scale(Blue(p)));
    }
}

}  // namespace imaging
