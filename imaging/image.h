#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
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

// Memory for pixel buffers (see PixelAllocator); AllocatePixelMemory throws std::bad_alloc.
void* AllocatePixelMemory(std::size_t bytes);
void FreePixelMemory(void* p, std::size_t bytes) noexcept;

// Allocates pixel storage. Elements are left as they are unless a value is given (a vector's
// resize does not clear them), because nearly every buffer is written in full right after; and a
// large buffer starts on a huge-page boundary and asks for huge pages, which cuts the page faults
// of a 24-megapixel picture from about 23,000 to about 50.
template <class T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) { return static_cast<T*>(AllocatePixelMemory(count * sizeof(T))); }
    void deallocate(T* p, std::size_t count) noexcept { FreePixelMemory(p, count * sizeof(T)); }

    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

using PixelBuffer = std::vector<Pixel, PixelAllocator<Pixel>>;

// An image buffer: width x height pixels stored row by row from the top-left corner. An empty
// image is 0 x 0. Copying copies size and pixels exactly.
class Image {
public:
    Image() = default;
    // A width x height image filled with fill. Throws Error when the size is not acceptable.
    Image(int width, int height, Pixel fill = 0);
    // A width x height image whose pixels are undefined until written: for readers and operations
    // that write every pixel, so that the buffer is not cleared only to be overwritten. Throws
    // Error when the size is not acceptable.
    static Image Uninitialised(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return pixels_.empty(); }
    std::size_t PixelCount() const { return pixels_.size(); }

    Pixel* Row(int y) { return pixels_.data() + std::size_t(y) * std::size_t(width_); }
    const Pixel* Row(int y) const { return pixels_.data() + std::size_t(y) * std::size_t(width_); }
    Pixel& At(int x, int y) { return Row(y)[x]; }
    Pixel At(int x, int y) const { return Row(y)[x]; }

    PixelBuffer& Pixels() { return pixels_; }
    const PixelBuffer& Pixels() const { return pixels_; }

    friend bool operator==(const Image& a, const Image& b)
    {
        return a.width_ == b.width_ && a.height_ == b.height_ && a.pixels_ == b.pixels_;
    }

private:
    int width_ = 0;
    int height_ = 0;
    PixelBuffer pixels_;
};

// The pixels of an image held elsewhere, to read only: work that reads a picture while another
// thread still fills its lower rows takes this, since the image object itself may move meanwhile
// (its pixel buffer does not). Valid while those pixels are.
class ImageView {
public:
    ImageView() = default;
    ImageView(const Image& image) : pixels_(image.Pixels().data()), width_(image.Width()), height_(image.Height()) {}
    ImageView(const Pixel* pixels, int width, int height) : pixels_(pixels), width_(width), height_(height) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ <= 0 || height_ <= 0; }
    const Pixel* Pixels() const { return pixels_; }
    const Pixel* Row(int y) const { return pixels_ + std::size_t(y) * std::size_t(width_); }

private:
    const Pixel* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// Draws the image onto black and makes it opaque: each colour value becomes value x alpha / 255,
// rounded, and alpha becomes 255. This is how every picture but a 32-bit bitmap is taken in.
// Opaque stretches are only read, never written.
void ComposeOntoBlack(Image& image);
// The same for rows [first, last) only: pixel by pixel, so composing a picture in bands gives what
// composing it whole does.
void ComposeOntoBlack(Image& image, int first, int last);

}  // namespace imaging
