#pragma once

#include "imaging/image.h"

#include <algorithm>

namespace imaging {

// A picture that a writer takes a band of rows at a time, in any order, so that a picture made
// from another one (turned, flipped) can go into a file without ever being whole in memory.
class RowSource {
public:
    RowSource(int width, int height) : width_(width), height_(height) {}
    virtual ~RowSource() = default;
    RowSource(const RowSource&) = delete;
    RowSource& operator=(const RowSource&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ <= 0 || height_ <= 0; }

    // Points rows[0 ... count - 1] at rows first ... first + count - 1 of the picture, Width()
    // pixels each, laid out as an Image's rows. They stay valid and unchanged until the next call.
    // 0 <= first, 1 <= count, first + count <= Height().
    virtual void Band(int first, int count, const Pixel** rows) = 0;

private:
    int width_;
    int height_;
};

// The rows of an image as they are, without a copy. The image must outlive the source unchanged.
class ImageRows final : public RowSource {
public:
    explicit ImageRows(const Image& image) : RowSource(image.Width(), image.Height()), image_(image) {}
    void Band(int first, int count, const Pixel** rows) override
    {
        for (int i = 0; i < count; ++i)
            rows[i] = image_.Row(first + i);
    }

private:
    const Image& image_;
};

// A picture as a reader fills it, top rows first: its pixels, and a wait until the rows wanted are
// final, so that work on the top rows can start while the lower ones are still decoded.
class ArrivingImage {
public:
    ArrivingImage() = default;
    virtual ~ArrivingImage() = default;
    ArrivingImage(const ArrivingImage&) = delete;
    ArrivingImage& operator=(const ArrivingImage&) = delete;

    // The whole picture's pixels, at the same place for as long as the source lives; a row is read
    // only once Await has covered it.
    virtual ImageView View() const = 0;
    // Waits until rows [0, rows) are final. Throws the read's failure, once it has failed.
    virtual void Await(int rows) = 0;
    // Every row is final already.
    virtual bool Whole() = 0;
};

// A picture that is already whole. The image must outlive the source unchanged.
class WholeImage final : public ArrivingImage {
public:
    explicit WholeImage(const Image& image) : view_(image) {}
    ImageView View() const override { return view_; }
    void Await(int) override {}
    bool Whole() override { return true; }

private:
    ImageView view_;
};

// The rows of an arriving picture as they are, without a copy, each band once it is final.
class ArrivingRows final : public RowSource {
public:
    explicit ArrivingRows(ArrivingImage& image)
        : RowSource(image.View().Width(), image.View().Height()), image_(image), view_(image.View())
    {
    }
    void Band(int first, int count, const Pixel** rows) override
    {
        image_.Await(first + count);
        for (int i = 0; i < count; ++i)
            rows[i] = view_.Row(first + i);
    }

private:
    ArrivingImage& image_;
    ImageView view_;
};

// How many rows a writer takes at a time from a source width pixels wide: bands of about 256 KB,
// large enough for few calls, small enough for a band made on the fly to stay in the cache; a
// multiple of 4 where the width allows, which lets a turn work four rows at a time.
inline int RowBandHeight(int width)
{
    const int rows = int((std::size_t(1) << 18) / (std::size_t(std::max(width, 1)) * sizeof(Pixel)));
    return rows >= 8 ? rows / 4 * 4 : std::max(rows, 1);
}

}  // namespace imaging
