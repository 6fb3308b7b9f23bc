// JPEG through libjpeg-turbo. The library reports errors through error_exit, which here copies the
// message into a plain buffer and longjmps back to the small function that set the jump point
// (JpegReadHeader, JpegReadPixels, JpegWritePixels); those hold only plain locals. imaging::Error
// is thrown afterwards, in ordinary C++ code, once the library's state has been destroyed.

#include "imaging/codecs/codecs.h"
#include "imaging/error.h"
#include "imaging/file_io.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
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
        ReleaseFileBytesBefore(cinfo->src->next_input_byte);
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

// The compressed data goes to a ByteSink through a buffer of its own. A failure of the sink is
// kept and turned into a library error outside the catch block, so that the jump back to
// JpegWritePixels leaves no exception half handled; the kept failure is then rethrown.
struct JpegSinkDestination {
    jpeg_destination_mgr base;  // first, so that cinfo->dest can be cast to this
    ByteSink* sink;
    std::exception_ptr failure;
    JOCTET buffer[1 << 16];
};

bool JpegDeliver(j_compress_ptr cinfo, std::size_t count)
{
    auto* destination = reinterpret_cast<JpegSinkDestination*>(cinfo->dest);
    try {
        destination->sink->Write({destination->buffer, count});
        return true;
    } catch (...) {
        destination->failure = std::current_exception();
    }
    return false;
}

void JpegInitDestination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<JpegSinkDestination*>(cinfo->dest);
    destination->base.next_output_byte = destination->buffer;
    destination->base.free_in_buffer = sizeof destination->buffer;
}

boolean JpegEmptyOutputBuffer(j_compress_ptr cinfo)
{
    if (!JpegDeliver(cinfo, sizeof(JpegSinkDestination::buffer)))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    JpegInitDestination(cinfo);
    return TRUE;
}

void JpegTermDestination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<JpegSinkDestination*>(cinfo->dest);
    if (!JpegDeliver(cinfo, sizeof destination->buffer - destination->base.free_in_buffer))
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

struct JpegWriteState {
    jpeg_compress_struct cinfo;
    JpegErrorManager errors;
    bool created;
    JpegSinkDestination destination;
};

bool JpegWritePixels(JpegWriteState* state, const Image* image, JSAMPROW* rows)
{
    jpeg_compress_struct* cinfo = &state->cinfo;
    if (setjmp(state->errors.jump))
        return false;
    jpeg_create_compress(cinfo);
    state->created = true;
    state->destination.base.init_destination = JpegInitDestination;
    state->destination.base.empty_output_buffer = JpegEmptyOutputBuffer;
    state->destination.base.term_destination = JpegTermDestination;
    cinfo->dest = &state->destination.base;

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

    // The library writes every row, or the read fails.
    Image image = Image::Uninitialised(int(state.cinfo.output_width), int(state.cinfo.output_height));
    std::vector<JSAMPROW> rows(std::size_t(image.Height()));
    for (int y = 0; y < image.Height(); ++y)
        rows[std::size_t(y)] = reinterpret_cast<JSAMPROW>(image.Row(y));
    if (!JpegReadPixels(&state, rows.data()))
        throw Error(std::string("JPEG: ") + state.errors.message);
    if (state.cmyk)
        ConvertCmykInPlace(image, state.adobeInverted);
    return image;
}

// Room for about a byte a pixel saves most of the regrowing for photographs at this quality.
Bytes WriteJpeg(const Image& image) { return EncodeInMemory(image, WriteJpeg, image.PixelCount() + 65536); }

void WriteJpeg(const Image& image, ByteSink& sink)
{
    if (image.Empty())
        throw Error("JPEG: The picture is empty");
    if (image.Width() > JPEG_MAX_DIMENSION || image.Height() > JPEG_MAX_DIMENSION)
        throw Error("JPEG: The picture is too large for JPEG (at most " + std::to_string(JPEG_MAX_DIMENSION) +
                    " pixels a side)");
    // On the heap: the state holds the output buffer.
    auto state = std::make_unique<JpegWriteState>();
    InstallErrorManager(state->errors);
    state->cinfo.err = &state->errors.base;
    state->destination.sink = &sink;
    JpegWriteGuard guard{state.get()};

    // libjpeg never writes through the row pointers it is given for compression.
    std::vector<JSAMPROW> rows(std::size_t(image.Height()));
    for (int y = 0; y < image.Height(); ++y)
        rows[std::size_t(y)] = reinterpret_cast<JSAMPROW>(const_cast<Pixel*>(image.Row(y)));
    if (!JpegWritePixels(state.get(), &image, rows.data())) {
        if (state->destination.failure)
            std::rethrow_exception(state->destination.failure);
        throw Error(std::string("JPEG: ") + state->errors.message);
    }
}

}  // namespace imaging
