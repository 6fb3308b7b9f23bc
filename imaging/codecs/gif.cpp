// GIF through giflib. giflib reports failures by return codes, so no jumps are involved; its
// input and output callbacks never let a C++ exception escape into the library.

#include "imaging/codecs/codecs.h"
#include "imaging/error.h"
#include "imaging/read_control.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace imaging {
namespace {

[[noreturn]] void GifFail(int code)
{
    const char* text = GifErrorString(code);
    throw Error(std::string("GIF: ") + (text ? text : "Unknown error"));
}

// ----------------------------------------------------------------------------------------------
// Reading

struct GifSource {
    const GifByteType* data;
    std::size_t size;
    std::size_t position;
};

// Gives what is left when fewer bytes remain than asked for; giflib reports the short read.
int GifReadFromMemory(GifFileType* gif, GifByteType* out, int length)
{
    auto* source = static_cast<GifSource*>(gif->UserData);
    if (length <= 0 || source->position >= source->size)
        return 0;
    const std::size_t count = std::min(std::size_t(length), source->size - source->position);
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
    return int(count);
}

struct GifReadGuard {
    GifFileType* gif;
    ~GifReadGuard()
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// The rows of an interlaced image arrive in four passes: every 8th row from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> order;
    order.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    static const int kStart[] = {0, 4, 2, 1};
    static const int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass])
            order.push_back(y);
    return order;
}

// ----------------------------------------------------------------------------------------------
// Writing

int GifWriteToMemory(GifFileType* gif, const GifByteType* data, int length)
{
    auto* output = static_cast<Bytes*>(gif->UserData);
    if (length <= 0)
        return 0;
    try {
        output->insert(output->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        return 0;  // giflib turns a short write into E_GIF_ERR_WRITE_FAILED
    }
    return length;
}

struct GifWriteGuard {
    GifFileType* gif;
    ColorMapObject* map;
    ~GifWriteGuard()
    {
        if (gif) {
            int error = 0;
            EGifCloseFile(gif, &error);
        }
        GifFreeMapObject(map);
    }
};

constexpr unsigned GifLevel(unsigned value) { return (value + 3) / 51; }

}  // namespace

int GifPaletteIndex(Pixel pixel)
{
    return int(36 * GifLevel(Red(pixel)) + 6 * GifLevel(Green(pixel)) + GifLevel(Blue(pixel)));
}

Image ReadGif(ByteSpan file)
{
    GifSource source{file.data(), file.size(), 0};
    int openError = 0;
    GifFileType* gif = DGifOpen(&source, GifReadFromMemory, &openError);
    if (!gif)
        GifFail(openError);
    GifReadGuard guard{gif};

    // Only the Graphic Control Extension just before the first image matters: it names the
    // transparent colour.
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR)
            GifFail(gif->Error);
        if (record == TERMINATE_RECORD_TYPE)
            throw Error("GIF: The file holds no image");
        if (record == IMAGE_DESC_RECORD_TYPE)
            break;
        if (record != EXTENSION_RECORD_TYPE)
            throw Error("GIF: Unknown record in the file");
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
            GifFail(gif->Error);
        if (code == GRAPHICS_EXT_FUNC_CODE && block) {
            // One of the wrong length is ignored, as if it were absent.
            GraphicsControlBlock control{};
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                transparent = control.TransparentColor;
        }
        while (block) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                GifFail(gif->Error);
        }
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR)
        GifFail(gif->Error);

    const GifImageDesc& frame = gif->Image;
    CheckImageSize(frame.Width, frame.Height);
    // The picture is the logical screen, unless the screen is missing or too small for the
    // frame: then it reaches from 0, 0 to the frame's far edges.
    const int frameRight = frame.Left + frame.Width;
    const int frameBottom = frame.Top + frame.Height;
    const int width = std::max(gif->SWidth, frameRight);
    const int height = std::max(gif->SHeight, frameBottom);
    CheckImageSize(width, height);

    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map || !map->Colors || map->ColorCount <= 0)
        throw Error("GIF: The image has no colour table");
    // An LZW code of w bits stands for at most 2^w pixels, so no byte of image data gives more than
    // about 2730 pixels. A frame larger than what is left of the file could hold is damaged; it is
    // refused before its picture is made.
    constexpr std::uint64_t kMostPixelsPerByte = 4096;
    const std::uint64_t dataLeft = source.size - source.position + 1;
    if (std::uint64_t(frame.Width) * std::uint64_t(frame.Height) > kMostPixelsPerByte * dataLeft)
        throw Error("GIF: The file holds too little image data for its image size");

    // Everything outside the first frame stays transparent.
    Image image(width, height, 0);
    std::vector<GifPixelType> line(std::size_t(frame.Width));
    int done = 0;
    for (int y : RowOrder(frame.Height, frame.Interlace)) {
        if (done++ % 64 == 0) ReadCheckpoint(std::uint64_t(done), std::uint64_t(frame.Height));
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
            GifFail(gif->Error);
        Pixel* out = image.Row(frame.Top + y) + frame.Left;
        for (int x = 0; x < frame.Width; ++x) {
            const int index = line[std::size_t(x)];
            if (index == transparent)
                continue;
            if (index >= map->ColorCount)
                throw Error("GIF: Colour index " + std::to_string(index) + " outside the colour table of " +
                            std::to_string(map->ColorCount) + " entries");
            const GifColorType& colour = map->Colors[index];
            out[x] = MakePixel(colour.Red, colour.Green, colour.Blue);
        }
    }
    return image;
}

Bytes WriteGif(const Image& image)
{
    if (image.Empty())
        throw Error("GIF: The picture is empty");
    if (image.Width() > 65535 || image.Height() > 65535)
        throw Error("GIF: The picture is too large for GIF (at most 65535 pixels a side)");

    // 216 colours, 6 levels of each of red, green and blue; the rest of the 256 entries is black.
    GifColorType colours[256] = {};
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                colours[36 * r + 6 * g + b] = GifColorType{GifByteType(51 * r), GifByteType(51 * g), GifByteType(51 * b)};

    Bytes output;
    output.reserve(image.PixelCount() / 2 + 1024);
    GifWriteGuard guard{nullptr, GifMakeMapObject(256, colours)};
    if (!guard.map)
        throw Error("GIF: Out of memory");
    int openError = 0;
    guard.gif = EGifOpen(&output, GifWriteToMemory, &openError);
    if (!guard.gif)
        GifFail(openError);
    GifFileType* gif = guard.gif;

    if (EGifPutScreenDesc(gif, image.Width(), image.Height(), 8, 0, guard.map) == GIF_ERROR)
        GifFail(gif->Error);
    if (EGifPutImageDesc(gif, 0, 0, image.Width(), image.Height(), false, nullptr) == GIF_ERROR)
        GifFail(gif->Error);
    std::vector<GifPixelType> line(std::size_t(image.Width()));
    for (int y = 0; y < image.Height(); ++y) {
        const Pixel* row = image.Row(y);
        for (int x = 0; x < image.Width(); ++x)
            line[std::size_t(x)] = GifPixelType(GifPaletteIndex(row[x]));
        if (EGifPutLine(gif, line.data(), image.Width()) == GIF_ERROR)
            GifFail(gif->Error);
    }
    guard.gif = nullptr;
    int closeError = 0;
    if (EGifCloseFile(gif, &closeError) == GIF_ERROR)
        GifFail(closeError);
    return output;
}

}  // namespace imaging
