// JPEG through libjpeg-turbo. The library reports errors through error_exit, which here copies the
// message into a plain buffer and longjmps back to the small function that set the jump point
// (JpegReadHeader, JpegReadPixels, JpegWritePixels); those hold only plain locals. imaging::Error
// is thrown afterwards, in ordinary C++ code, once the library's state has been destroyed.

#include "imaging/codecs/codecs.h"
#include "imaging/error.h"
#include "imaging/file_io.h"
#include "imaging/read_control.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <climits>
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

// Past the work budget, or past the memory allowed beside the picture.
const char* const kTooComplex = "JPEG: The file is too complex to read";
const char* const kPrematureEnd = "JPEG: Corrupt JPEG data: premature end of data segment";
const char* const kOneScanOnly = "JPEG: Didn't expect more than one scan";

// A progressive file may hold any number of scans, and every scan costs a pass over the blocks of
// its components however few bytes it has: a small file could ask for hours of work. libjpeg's own
// encoder writes at most 100 scans, real encoders about ten; the budget allows 100 full passes over
// every component, plus one block for every byte of the file.
constexpr std::uint64_t kPassesOverEveryBlock = 100;

struct JpegReadState {
    jpeg_decompress_struct cinfo;
    JpegErrorManager errors;
    jpeg_progress_mgr progress;
    bool created;
    bool cmyk;
    bool adobeInverted;
    bool tooComplex;            // the block budget ran out
    bool cancelled;             // the read control asked to stop
    int scanCharged;            // the last scan whose blocks were taken from the budget
    std::uint64_t blockBudget;  // block decodings left
};

std::uint64_t BlocksOf(const jpeg_component_info& component)
{
    return std::uint64_t(component.width_in_blocks) * component.height_in_blocks;
}

// Called by libjpeg for every band of rows it decodes and for every step through the scans of a
// multi-scan file. Charges each new scan's blocks to the budget and reports progress. It runs inside
// libjpeg, so its failures leave by the error jump, never by an exception.
void JpegMonitor(j_common_ptr common)
{
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    auto* state = static_cast<JpegReadState*>(cinfo->client_data);
    if (cinfo->input_scan_number != state->scanCharged) {
        state->scanCharged = cinfo->input_scan_number;
        std::uint64_t blocks = 0;
        for (int i = 0; i < cinfo->comps_in_scan; ++i)
            blocks += BlocksOf(*cinfo->cur_comp_info[i]);
        if (blocks > state->blockBudget) {
            state->tooComplex = true;
            std::longjmp(state->errors.jump, 1);
        }
        state->blockBudget -= blocks;
    }
    const jpeg_progress_mgr& p = *cinfo->progress;
    const auto limit = std::uint64_t(std::max(p.pass_limit, 1L));
    const std::uint64_t done = std::uint64_t(p.completed_passes) * limit + std::uint64_t(std::max(p.pass_counter, 0L));
    const std::uint64_t total = std::uint64_t(std::max(p.total_passes, 1)) * limit;
    try {
        ReadCheckpoint(done, total);
    } catch (const ReadCancelled&) {
        state->cancelled = true;
        std::longjmp(state->errors.jump, 1);
    }
}

// The entropy-coded bytes of the scan starting at pos, up to the marker that ends it: a stuffed
// 0xFF 0x00 counts as one byte, restart markers and fill bytes count nothing. pos is left at that
// marker's 0xFF.
std::uint64_t EntropyBytes(ByteSpan file, std::size_t& pos)
{
    std::uint64_t count = 0;
    while (pos < file.size()) {
        if (file[pos] != 0xFF) {
            ++count;
            ++pos;
            continue;
        }
        if (pos + 1 >= file.size())
            break;
        const std::uint8_t next = file[pos + 1];
        if (next == 0x00) {
            ++count;
            pos += 2;
        } else if (next == 0xFF) {
            ++pos;  // a fill byte before a marker
        } else if (next >= 0xD0 && next <= 0xD7) {
            pos += 2;  // a restart marker
        } else {
            break;
        }
    }
    return count;
}

// Looks at the scans before anything is decoded, so that a damaged file is refused before its
// picture is made rather than after libjpeg has decoded all of it with grey filler. Gives the
// failure text, or null when the scans look whole:
// - Huffman-coded data takes at least two bits for every block in a sequential scan (a DC code and
//   an end of block) and one bit in a progressive DC scan; a scan with fewer bytes ends early.
//   Arithmetic coding has no such lower bound and is not judged by it.
// - Every component must be given its DC values by some scan.
// - A sequential file whose first scan holds every component has no second scan.
// Walks the markers after the header, which libjpeg has already read and checked up to the first
// scan.
std::string ScanDataProblem(ByteSpan file, const jpeg_decompress_struct& cinfo)
{
    const bool progressive = cinfo.progressive_mode != 0;
    std::vector<bool> covered(std::size_t(cinfo.num_components), false);
    const auto allCovered = [&] { return std::find(covered.begin(), covered.end(), false) == covered.end(); };
    std::size_t pos = 2;  // after SOI
    int scans = 0;
    bool singleScan = false;
    while (pos + 1 < file.size()) {
        if (file[pos] != 0xFF) {
            ++pos;  // stray bytes between segments, which libjpeg skips too
            continue;
        }
        const std::uint8_t marker = file[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        pos += 2;
        if (marker == 0xD9)  // end of image
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        // Markers libjpeg does not know end the read when it meets them, after the scans before.
        if (marker < 0xC0 || (marker >= 0xF0 && marker <= 0xFD)) {
            char unknown[48];
            std::snprintf(unknown, sizeof unknown, "JPEG: Unsupported marker type 0x%02x", marker);
            return unknown;
        }
        if (pos + 2 > file.size())
            break;
        const std::size_t length = std::size_t(file[pos] << 8 | file[pos + 1]);
        if (length < 2 || length > file.size() - pos)
            break;
        const ByteSpan segment = file.subspan(pos + 2, length - 2);
        pos += length;
        if (marker != 0xDA)
            continue;

        // Start of scan: the components, then Ss, Se and Ah/Al.
        if (singleScan)
            return kOneScanOnly;
        if (segment.empty() || segment.size() < 1 + 2 * std::size_t(segment[0]) + 3)
            break;
        const unsigned count = segment[0];
        const unsigned ss = segment[1 + 2 * count];
        const unsigned ah = segment[3 + 2 * count] >> 4;
        const bool dcScan = !progressive || ss == 0;
        std::uint64_t blocks = 0;
        for (unsigned i = 0; i < count; ++i) {
            for (int c = 0; c < cinfo.num_components; ++c) {
                if (cinfo.comp_info[c].component_id == segment[1 + 2 * i]) {
                    blocks += BlocksOf(cinfo.comp_info[c]);
                    if (dcScan && ah == 0)
                        covered[std::size_t(c)] = true;
                }
            }
        }
        singleScan = !progressive && ++scans == 1 && allCovered();
        const std::uint64_t bitsPerBlock = cinfo.arith_code ? 0 : !progressive ? 2 : dcScan ? 1 : 0;
        if (EntropyBytes(file, pos) * 8 < blocks * bitsPerBlock)
            return kPrematureEnd;
    }
    return allCovered() ? std::string() : kPrematureEnd;
}

bool JpegReadHeader(JpegReadState* state, const unsigned char* data, unsigned long size)
{
    jpeg_decompress_struct* cinfo = &state->cinfo;
    if (setjmp(state->errors.jump))
        return false;
    jpeg_create_decompress(cinfo);
    state->created = true;
    jpeg_mem_src(cinfo, data, size);
    jpeg_read_header(cinfo, TRUE);

    std::uint64_t blocks = 0;
    for (int c = 0; c < cinfo->num_components; ++c)
        blocks += BlocksOf(cinfo->comp_info[c]);
    state->blockBudget = kPassesOverEveryBlock * blocks + size;
    cinfo->client_data = state;
    state->progress.progress_monitor = JpegMonitor;
    cinfo->progress = &state->progress;
    // Arithmetic coding gives no lower bound on the data a picture needs, so a small file could make
    // libjpeg hold the coefficients of a huge progressive picture: its memory beside the picture
    // is kept to the picture's own size. Huffman-coded files are bounded by ScanDataProblem.
    if (cinfo->arith_code) {
        const std::uint64_t pictureBytes = 4 * std::uint64_t(cinfo->image_width) * cinfo->image_height;
        cinfo->mem->max_memory_to_use = long(std::min<std::uint64_t>(pictureBytes + (64 << 20), LONG_MAX));
    }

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

// Everything libjpeg checks and does before the first row (the quantisation tables a scan uses,
// the colour conversion, and in a multi-scan file every scan) comes before the picture is made.
bool JpegStartDecompress(JpegReadState* state)
{
    jpeg_decompress_struct* cinfo = &state->cinfo;
    if (setjmp(state->errors.jump))
        return false;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != 4)
        ERREXIT(cinfo, JERR_CONVERSION_NOTIMPL);
    return true;
}

// Rows libjpeg gives back are final, in a multi-scan file too (its scans are all taken in before
// the first row comes out), unless a conversion over the whole picture follows (CMYK).
bool JpegReadPixels(JpegReadState* state, JSAMPROW* rows, const std::shared_ptr<Image>& image)
{
    jpeg_decompress_struct* cinfo = &state->cinfo;
    if (setjmp(state->errors.jump))
        return false;
    while (cinfo->output_scanline < cinfo->output_height) {
        const JDIMENSION y = cinfo->output_scanline;
        if (!state->cmyk)
            ReadRowsFinal(image, int(y));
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

// Rows are asked from the source between library calls, never from inside one, so that a source
// that throws leaves through no frame of the library.
bool JpegWritePixels(JpegWriteState* state, RowSource* image, const Pixel** rows, int bandRows)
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
    // libjpeg copies the rows it is given before the call returns, and never writes through them.
    while (cinfo->next_scanline < cinfo->image_height) {
        const int y = int(cinfo->next_scanline);
        const int count = std::min(bandRows, int(cinfo->image_height) - y);
        image->Band(y, count, rows);
        jpeg_write_scanlines(cinfo, reinterpret_cast<JSAMPARRAY>(const_cast<Pixel**>(rows)), JDIMENSION(count));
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
    if (const std::string problem = ScanDataProblem(file, state.cinfo); !problem.empty())
        throw Error(problem);

    const auto fail = [&state] {
        if (state.cancelled)
            throw ReadCancelled();
        // Beyond its memory limit libjpeg asks for a backing store, which this build has not.
        if (state.tooComplex || state.errors.base.msg_code == JERR_NO_BACKING_STORE)
            throw Error(kTooComplex);
        throw Error(std::string("JPEG: ") + state.errors.message);
    };
    if (!JpegStartDecompress(&state))
        fail();

    // The library writes every row, or the read fails.
    // Shared with whoever is told of its final rows (see ReadRowsFinal).
    const auto image =
        std::make_shared<Image>(Image::Uninitialised(int(state.cinfo.output_width), int(state.cinfo.output_height)));
    std::vector<JSAMPROW> rows(std::size_t(image->Height()));
    for (int y = 0; y < image->Height(); ++y)
        rows[std::size_t(y)] = reinterpret_cast<JSAMPROW>(image->Row(y));
    if (!JpegReadPixels(&state, rows.data(), image))
        fail();
    if (state.cmyk)
        ConvertCmykInPlace(*image, state.adobeInverted);
    return std::move(*image);
}

// Room for about a byte a pixel saves most of the regrowing for photographs at this quality.
Bytes WriteJpeg(const Image& image) { return EncodeInMemory(image, WriteJpeg, image.PixelCount() + 65536); }

void WriteJpeg(const Image& image, ByteSink& sink)
{
    ImageRows rows(image);
    WriteJpeg(rows, sink);
}

void WriteJpeg(RowSource& image, ByteSink& sink)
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

    // A multiple of the 16 rows of a 2x2-subsampled MCU row, which libjpeg compresses at a time.
    const int bandRows = (RowBandHeight(image.Width()) + 15) / 16 * 16;
    std::vector<const Pixel*> rows(static_cast<std::size_t>(bandRows));
    if (!JpegWritePixels(state.get(), &image, rows.data(), bandRows)) {
        if (state->destination.failure)
            std::rethrow_exception(state->destination.failure);
        throw Error(std::string("JPEG: ") + state->errors.message);
    }
}

}  // namespace imaging
