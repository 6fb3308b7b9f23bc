// JPEG through libjpeg-turbo. The library reports errors through error_exit, which here copies the
// message into a plain buffer and longjmps back to the small function that set the jump point
// (JpegReadHeader, JpegReadPixels, JpegWritePixels); those hold only plain locals. imaging::Error
// is thrown afterwards, in ordinary C++ code, once the library's state has been destroyed.

#include "imaging/codecs/codecs.h"
#include "imaging/error.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace imaging {
namespace {

struct JpegErrorManager {
    jpeg_error_mgr base;  // first, so that a j_common_ptr's err can be cast to this
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings are silent, except "Premature end of JPEG file": the library would go on with grey
// filler in place of the missing data, but a cut-off file is reported as damaged.
void JpegEmitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        JpegErrorExit(cinfo);
}

void JpegIgnoreOutput(j_common_ptr) {}

void InstallErrorManager(JpegErrorManager& errors)
{
    jpeg_std_error(&errors.base);
    errors.base.error_exit = JpegErrorExit;
    errors.base.emit_message = JpegEmitMessage;
    errors.base.output_message = JpegIgnoreOutput;
    errors.message[0] = '\0';
}

// ----------------------------------------------------------------------------------------------
// Reading

struct JpegReadState {
    jpeg_decompress_struct cinfo;
    JpegErrorManager errors;
    bool created;
    bool cmyk;
    bool adobeInverted;
};

bool JpegReadHeader(JpegReadState* state, const unsigned char* data, unsigned long size)
{
    jpeg_decompress_struct* cinfo = &state->cinfo;
    if (setjmp(state->errors.jump))
        return false;
    jpeg_create_decompress(cinfo);
    state->created = true;
    jpeg_mem_src(cinfo, data, size);
    jpeg_read_header(cinfo, TRUE);

    state->cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    if (state->cmyk) {
        // Four bytes a pixel, like the picture's own pixels: decoded in place, converted after.
        cinfo->out_color_space = JCS_CMYK;
        // Adobe's applications write CMYK with every value inverted (0 = full ink).
        state->adobeInverted = cinfo->saw_Adobe_marker != 0;
    } else {
        // Grey-scale, YCbCr and RGB pictures come out straight as B, G, R and an alpha of 255.
        cinfo->out_color_space = JCS_EXT_BGRA;
    }
    jpeg_calc_output_dimensions(cinfo);
    return true;
}

bool JpegReadPixels(JpegReadState* state, JSAMPROW* rows)
{
    jpeg_decompress_struct* cinfo = &state->cinfo;
    if (setjmp(state->errors.jump))
        return false;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != 4)
        ERREXIT(cinfo, JERR_CONVERSION_NOTIMPL);
    while (cinfo->output_scanline < cinfo->output_height) {
        const JDIMENSION y = cinfo->output_scanline;
        if (jpeg_read_scanlines(cinfo, rows + y, cinfo->output_height - y) == 0)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

struct JpegReadGuard {
    JpegReadState* state;
    ~JpegReadGuard()
    {
        if (state->created)
            jpeg_destroy_decompress(&state->cinfo);
    }
};

inline unsigned MultiplyScaled(unsigned a, unsigned b) { return (a * b + 127) / 255; }

// C, M, Y, K bytes in each pixel become B, G, R and alpha 255.
void ConvertCmykInPlace(Image& image, bool inverted)
{
    for (Pixel& p : image.Pixels()) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&p);
        unsigned c = bytes[0], m = bytes[1], y = bytes[2], k = bytes[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Now each value is the amount of light left: 255 = no ink.
        p = MakePixel(MultiplyScaled(c, k), MultiplyScaled(m, k), MultiplyScaled(y, k));
    }
}

// ----------------------------------------------------------------------------------------------
// Writing

struct JpegWriteState {
    jpeg_compress_struct cinfo;
    JpegErrorManager errors;
    bool created;
    unsigned char* initial;  // the first output buffer, malloc'd here
    unsigned char* output;   // the current one: jpeg_mem_dest replaces a full buffer by a bigger
                             // one without freeing the first
    unsigned long size;
};

bool JpegWritePixels(JpegWriteState* state, const Image* image, JSAMPROW* rows)
{
    jpeg_compress_struct* cinfo = &state->cinfo;
    if (setjmp(state->errors.jump))
        return false;
    jpeg_create_compress(cinfo);
    state->created = true;
    jpeg_mem_dest(cinfo, &state->output, &state->size);

    cinfo->image_width = JDIMENSION(image->Width());
    cinfo->image_height = JDIMENSION(image->Height());
    // The rows are taken straight from the pixel buffer; the fourth byte (alpha) is ignored.
    cinfo->input_components = 4;
    cinfo->in_color_space = JCS_EXT_BGRX;
    // Defaults: YCbCr with 2x2 chroma subsampling, standard Huffman tables, sequential (baseline)
    // coding and a JFIF header without a timestamp, so the same picture gives the same bytes.
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, 90, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        const JDIMENSION y = cinfo->next_scanline;
        jpeg_write_scanlines(cinfo, rows + y, cinfo->image_height - y);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

struct JpegWriteGuard {
    JpegWriteState* state;
    ~JpegWriteGuard()
    {
        if (state->created)
            jpeg_destroy_compress(&state->cinfo);
        if (state->output != state->initial)
            std::free(state->output);
        std::free(state->initial);
    }
};

}  // namespace

Image ReadJpeg(ByteSpan file)
{
    if (file.empty())
        throw Error("JPEG: Empty input file");
    JpegReadState state{};
    InstallErrorManager(state.errors);
    state.cinfo.err = &state.errors.base;
    JpegReadGuard guard{&state};

    if (!JpegReadHeader(&state, file.data(), static_cast<unsigned long>(file.size())))
        throw Error(std::string("JPEG: ") + state.errors.message);
    CheckImageSize(state.cinfo.output_width, state.cinfo.output_height);

    Image image(int(state.cinfo.output_width), int(state.cinfo.output_height));
    std::vector<JSAMPROW> rows(std::size_t(image.Height()));
    for (int y = 0; y < image.Height(); ++y)
        rows[std::size_t(y)] = reinterpret_cast<JSAMPROW>(image.Row(y));
    if (!JpegReadPixels(&state, rows.data()))
        throw Error(std::string("JPEG: ") + state.errors.message);
    if (state.cmyk)
        ConvertCmykInPlace(image, state.adobeInverted);
    return image;
}

Bytes WriteJpeg(const Image& image)
{
    if (image.Empty())
        throw Error("JPEG: The picture is empty");
    if (image.Width() > JPEG_MAX_DIMENSION || image.Height() > JPEG_MAX_DIMENSION)
        throw Error("JPEG: The picture is too large for JPEG (at most " + std::to_string(JPEG_MAX_DIMENSION) +
                    " pixels a side)");
    JpegWriteState state{};
    InstallErrorManager(state.errors);
    state.cinfo.err = &state.errors.base;
    JpegWriteGuard guard{&state};
    // A first buffer big enough for most pictures at this quality spares regrowing and copying.
    state.size = static_cast<unsigned long>(image.PixelCount() + 65536);
    state.initial = static_cast<unsigned char*>(std::malloc(state.size));
    state.output = state.initial;
    if (!state.output)
        throw Error("JPEG: Out of memory");

    // libjpeg never writes through the row pointers it is given for compression.
    std::vector<JSAMPROW> rows(std::size_t(image.Height()));
    for (int y = 0; y < image.Height(); ++y)
        rows[std::size_t(y)] = reinterpret_cast<JSAMPROW>(const_cast<Pixel*>(image.Row(y)));
    if (!JpegWritePixels(&state, &image, rows.data()))
        throw Error(std::string("JPEG: ") + state.errors.message);
    return Bytes(state.output, state.output + state.size);
}

}  // namespace imaging
