// PNG through libpng. libpng reports errors by longjmp, so everything that calls into it lives in
// small functions with plain locals (PngReadHeader, PngReadPixels, PngWritePixels): they set the
// jump point themselves, and a failure comes back to them as a false return with the library's
// message copied into a plain buffer. Only then, in ordinary C++ code, is imaging::Error thrown,
// after the library structures have been released. No C++ exception ever crosses a libpng frame.

#include "imaging/codecs/codecs.h"
#include "imaging/error.h"
#include "imaging/file_io.h"
#include "imaging/read_control.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace imaging {
namespace {

constexpr std::size_t kMessageSize = 256;

void CopyMessage(char* buffer, const char* message)
{
    std::strncpy(buffer, message ? message : "unknown error", kMessageSize - 1);
    buffer[kMessageSize - 1] = '\0';
}

// The error pointer given to libpng is the message buffer of the read or write state.
[[noreturn]] void PngFail(png_structp png, png_const_charp message)
{
    CopyMessage(static_cast<char*>(png_get_error_ptr(png)), message);
    png_longjmp(png, 1);
}

// Warnings (unknown chunks, bad ancillary data libpng chooses to skip) are not the user's business.
void PngIgnoreWarning(png_structp, png_const_charp) {}

// ----------------------------------------------------------------------------------------------
// Reading

struct PngReadState {
    png_structp png;
    png_infop info;
    const png_byte* data;
    std::size_t size;
    std::size_t position;
    png_uint_32 width;
    png_uint_32 height;
    const std::shared_ptr<Image>* image;  // the picture being filled, told to the read control's listener
    char message[kMessageSize];
};

void PngReadFromMemory(png_structp png, png_bytep out, std::size_t length)
{
    auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    if (length > state->size - state->position)
        png_error(png, "Unexpected end of file");
    std::memcpy(out, state->data + state->position, length);
    state->position += length;
    ReleaseFileBytesBefore(state->data + state->position);
}

// Reads the chunks up to the first IDAT, which give the picture's size.
bool PngReadHeader(PngReadState* state)
{
    png_structp png = state->png;
    png_infop info = state->info;
    if (setjmp(png_jmpbuf(png)))
        return false;

    // libpng's own default limit is a million pixels a side; the picture's size is judged by
    // CheckImageSize instead, which gives the user the "Picture too large" text.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // A damaged chunk of any kind fails the read instead of being skipped with a warning.
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    // Chunks the picture does not need are skipped unread. Compressed text and profiles could
    // otherwise be inflated and kept in memory, a thousand-fold of their size, before the pixels.
    static const png_byte kIgnored[] = "iCCP\0iTXt\0sPLT\0tEXt\0zTXt\0eXIf";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnored, int(sizeof kIgnored / 5));
    png_set_read_fn(png, state, PngReadFromMemory);
    png_read_info(png, info);
    state->width = png_get_image_width(png, info);
    state->height = png_get_image_height(png, info);
    return true;
}

// Sets up the conversion of every colour type and bit depth to 8-bit B, G, R, A in memory (a
// Pixel on a little-endian machine) and decodes into the rows. This comes only after the size has
// been checked: png_read_update_info already allocates row buffers of the picture's width.
bool PngReadPixels(PngReadState* state, png_bytepp rows)
{
    png_structp png = state->png;
    png_infop info = state->info;
    if (setjmp(png_jmpbuf(png)))
        return false;

    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    // Scaling (value x 255 / 65535, rounded) rather than dropping the low byte keeps 16-bit values
    // that are not multiples of 257 as close as 8 bits allow.
    if (bitDepth == 16)
        png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (hasTrns)
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (!hasTrns && (colorType & PNG_COLOR_MASK_ALPHA) == 0)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(state->width) * sizeof(Pixel))
        png_error(png, "Unsupported pixel layout");

    // Row by row, as png_read_image would, with a checkpoint for every band of rows. Rows of a
    // picture in one pass are final as they come; an interlaced one's only at the end.
    const std::uint64_t height = state->height;
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < state->height; ++y) {
            if (y % 16 == 0) {
                if (passes == 1)
                    ReadRowsFinal(*state->image, int(y));
                if (y % 64 == 0) ReadCheckpoint(std::uint64_t(pass) * height + y, std::uint64_t(passes) * height);
            }
            png_read_row(png, rows[y], nullptr);
        }
    }
    // Reads up to IEND, so a file cut after the pixel data, or damaged there, is noticed too.
    png_read_end(png, nullptr);
    return true;
}

struct PngReadGuard {
    PngReadState* state;
    ~PngReadGuard() { png_destroy_read_struct(&state->png, &state->info, nullptr); }
};

// ----------------------------------------------------------------------------------------------
// Writing

struct PngWriteState {
    png_structp png;
    png_infop info;
    RowSource* image;
    const Pixel** rows;  // room for bandRows row pointers, kept outside the jump's reach
    int bandRows;
    ByteSink* sink;
    std::exception_ptr failure;  // the sink's, rethrown once libpng is left
    char message[kMessageSize];
};

// A failure of the sink is kept, and the library's error raised outside the catch block, so that
// the jump back to PngWritePixels leaves no exception half handled.
void PngWriteToSink(png_structp png, png_bytep data, std::size_t length)
{
    auto* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
    try {
        state->sink->Write({data, length});
        return;
    } catch (...) {
        state->failure = std::current_exception();
    }
    png_error(png, "Write failed");
}

void PngFlushNothing(png_structp) {}

bool PngWritePixels(PngWriteState* state)
{
    png_structp png = state->png;
    png_infop info = state->info;
    if (setjmp(png_jmpbuf(png)))
        return false;

    RowSource& image = *state->image;
    png_set_write_fn(png, state, PngWriteToSink, PngFlushNothing);
    // Every filter tried on each row (the best one is chosen per row), then run-length deflate.
    // After filtering, a photograph's rows hold few repeats for a full match search to find: on a
    // 24-megapixel photograph Z_RLE gave the same size as the usual level 6 with Z_FILTERED in
    // under a third of the time, and on smooth drawn pictures about 7 % larger files at less than
    // half the time. Lower levels with the full search were both slower and larger than Z_RLE.
    png_set_compression_level(png, 6);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    // Large IDAT chunks: fewer chunk headers and CRC runs for big pictures.
    png_set_compression_buffer_size(png, 1 << 18);
    png_set_IHDR(png, info, png_uint_32(image.Width()), png_uint_32(image.Height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // The rows go straight from the pixel buffer: libpng swaps B and R and drops the alpha byte.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    // Rows are asked from the source between library calls, so that a source that throws leaves
    // through no frame of the library.
    const int bandRows = state->bandRows;
    for (int y = 0; y < image.Height(); y += bandRows) {
        const int count = std::min(bandRows, image.Height() - y);
        image.Band(y, count, state->rows);
        for (int i = 0; i < count; ++i)
            png_write_row(png, reinterpret_cast<png_const_bytep>(state->rows[i]));
    }
    png_write_end(png, nullptr);
    return true;
}

struct PngWriteGuard {
    PngWriteState* state;
    ~PngWriteGuard() { png_destroy_write_struct(&state->png, &state->info); }
};

}  // namespace

Image ReadPng(ByteSpan file)
{
    PngReadState state{};
    state.data = file.data();
    state.size = file.size();
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state.message, PngFail, PngIgnoreWarning);
    if (!state.png)
        throw Error("PNG: Out of memory");
    PngReadGuard guard{&state};
    state.info = png_create_info_struct(state.png);
    if (!state.info)
        throw Error("PNG: Out of memory");

    if (!PngReadHeader(&state))
        throw Error(std::string("PNG: ") + state.message);
    CheckImageSize(state.width, state.height);

    // The library writes every row, or the read fails.
    // Shared with whoever is told of its final rows (see ReadRowsFinal).
    const auto image = std::make_shared<Image>(Image::Uninitialised(int(state.width), int(state.height)));
    state.image = &image;
    std::vector<png_bytep> rows(state.height);
    for (int y = 0; y < image->Height(); ++y)
        rows[std::size_t(y)] = reinterpret_cast<png_bytep>(image->Row(y));
    if (!PngReadPixels(&state, rows.data()))
        throw Error(std::string("PNG: ") + state.message);
    return std::move(*image);
}

// Room for about a byte a pixel saves most of the regrowing.
Bytes WritePng(const Image& image) { return EncodeInMemory(image, WritePng, image.PixelCount() + 4096); }

void WritePng(const Image& image, ByteSink& sink)
{
    ImageRows rows(image);
    WritePng(rows, sink);
}

void WritePng(RowSource& image, ByteSink& sink)
{
    if (image.Empty())
        throw Error("PNG: The picture is empty");
    PngWriteState state{};
    state.image = &image;
    state.bandRows = RowBandHeight(image.Width());
    std::vector<const Pixel*> rows(std::size_t(state.bandRows));
    state.rows = rows.data();
    state.sink = &sink;
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state.message, PngFail, PngIgnoreWarning);
    if (!state.png)
        throw Error("PNG: Out of memory");
    PngWriteGuard guard{&state};
    state.info = png_create_info_struct(state.png);
    if (!state.info)
        throw Error("PNG: Out of memory");
    if (!PngWritePixels(&state)) {
        if (state.failure)
            std::rethrow_exception(state.failure);
        throw Error(std::string("PNG: ") + state.message);
    }
}

}  // namespace imaging
