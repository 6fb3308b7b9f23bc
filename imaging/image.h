#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imaging {

// A pixel: 0xAARRGGBB, alpha in the top byte, not premultiplied. In memory (little-endian) the
// bytes are blue, green, red, alpha.
using Pixel = std::uint32_t;

inline constexpr Pixel MakePixel(unsigned r, unsigned g, unsigned b, unsigned a = 255)
{
    return (Pixel(a) << 24) | (Pixel(r) << 16) | (Pixel(g) << 8) | Pixel(b);
}
inline constexpr unsigned Alpha(Pixel p) { return p >> 24; }
inline constexpr unsigned Red(Pixel p) { return (p >> 16) & 0xFF; }
inline constexpr unsigned Green(Pixel p) { return (p >> 8) & 0xFF; }
inline constexpr unsigned Blue(Pixel p) { return p & 0xFF; }

// How an image is drawn when it is scaled: by a view, or by a resize.
enum class StretchFilter { Nearest, Linear, Spline, Lanczos, Mitchell };

// The largest picture accepted, in pixels: 2^28 (16384 x 16384, 1 GiB of pixels). Any real
// photograph fits; an editor holding it with its preview and undo copies still fits in memory.
inline constexpr std::int64_t kMaxImagePixels = std::int64_t(1) << 28;

// Throws Error naming the size unless width and height are positive and their product is at most
// kMaxImagePixels. Readers call it with the dimensions from a file before allocating anything.
void CheckImageSize(std::int64_t width, std::int64_t height);

// An image buffer: width x height pixels stored row by row from the top-left corner. An empty
// image is 0 x 0. Copying copies size and pixels exactly.
class Image {
public:
    Image() = default;
    // A width x height image filled with fill. Throws Error when the size is not acceptable.
    Image(int width, int height, Pixel fill = 0);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return pixels_.empty(); }
    std::size_t PixelCount() const { return pixels_.size(); }

    Pixel* Row(int y) { return pixels_.data() + std::size_t(y) * std::size_t(width_); }
    const Pixel* Row(int y) const { return pixels_.data() + std::size_t(y) * std::size_t(width_); }
    Pixel& At(int x, int y) { return Row(y)[x]; }
    Pixel At(int x, int y) const { return Row(y)[x]; }

    std::vector<Pixel>& Pixels() { return pixels_; }
    const std::vector<Pixel>& Pixels() const { return pixels_; }

    friend bool operator==(const Image& a, const Image& b)
    {
        return a.width_ == b.width_ && a.height_ == b.height_ && a.pixels_ == b.pixels_;
    }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Pixel> pixels_;
};

// Draws the image onto black and makes it opaque: each colour value becomes value x alpha / 255,
// rounded, and alpha becomes 255. This is how every picture but a 32-bit bitmap is taken in.
void ComposeOntoBlack(Image& image);

}  // namespace imaging
