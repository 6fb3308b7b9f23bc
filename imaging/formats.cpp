#include "imaging/formats.h"

#include "imaging/error.h"
#include "imaging/file_io.h"
#include "imaging/read_control.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace imaging {
namespace {

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

struct WriterEntry {
    const char* extension;  // lower case, without the dot
    ImageWriter write;
    StreamingWriter stream;
    RowWriter rows;
};

// Puts listener in the place of control's listener of final rows while this object lives.
class ScopedRowsListener {
public:
    ScopedRowsListener(ReadControl& control, ReadControl::RowsListener listener)
        : control_(control), previous_(control.RowsFinalListener())
    {
        control_.SetRowsListener(std::move(listener));
    }
    ~ScopedRowsListener() { control_.SetRowsListener(std::move(previous_)); }
    ScopedRowsListener(const ScopedRowsListener&) = delete;
    ScopedRowsListener& operator=(const ScopedRowsListener&) = delete;

private:
    ReadControl& control_;
    ReadControl::RowsListener previous_;
};

// Picks the overload of a writer that returns the whole file, or the one that streams.
constexpr ImageWriter Whole(ImageWriter write) { return write; }
constexpr StreamingWriter Streaming(StreamingWriter write) { return write; }

// A writer that builds its file in memory, given to a sink in one piece.
template <ImageWriter write>
void InOnePiece(const Image& image, ByteSink& sink)
{
    sink.Write(write(image));
}

// A writer that needs the whole picture, given the source's rows gathered into one.
template <ImageWriter write>
void FromWholeImage(RowSource& rows, ByteSink& sink)
{
    Image image = Image::Uninitialised(rows.Width(), rows.Height());
    std::vector<const Pixel*> band(1);
    for (int y = 0; y < image.Height(); ++y) {
        rows.Band(y, 1, band.data());
        std::copy_n(band[0], image.Width(), image.Row(y));
    }
    sink.Write(write(image));
}

// Picks the overload of a writer that takes its rows from a source.
constexpr RowWriter FromRows(RowWriter write) { return write; }

// The extensions that Save writes. Icons, metafiles and Photo CD pictures are read, never written.
const WriterEntry kWriters[] = {
    {"bmp", Whole(WriteBmp), Streaming(WriteBmp), FromRows(WriteBmp)},
    {"jpg", Whole(WriteJpeg), Streaming(WriteJpeg), FromRows(WriteJpeg)},
    {"jpeg", Whole(WriteJpeg), Streaming(WriteJpeg), FromRows(WriteJpeg)},
    {"gif", WriteGif, InOnePiece<WriteGif>, FromWholeImage<WriteGif>},
    {"png", Whole(WritePng), Streaming(WritePng), FromRows(WritePng)},
    {"pcx", WritePcx, InOnePiece<WritePcx>, FromWholeImage<WritePcx>},
    {"tif", Whole(WriteTiff), Streaming(WriteTiff), FromRows(WriteTiff)},
    {"tga", Whole(WriteTga), Streaming(WriteTga), FromRows(WriteTga)},
};

const WriterEntry* FindWriterEntry(std::string_view path)
{
    const std::string extension = Lower(FileExtension(path));
    for (const WriterEntry& entry : kWriters) {
        if (extension == entry.extension)
            return &entry;
    }
    return nullptr;
}

}  // namespace

const std::vector<ImageFormat>& ImageFormatRegistry()
{
    // The four-letter TIFF extension is deliberately absent: such files are neither read nor written.
    static const std::vector<ImageFormat> registry = {
        {"wmf", "Metafiles", ReadWmf, false, false},
        {"emf", "Enhanced Metafiles", ReadEmf, false, false},
        {"ico", "Icons", ReadIco, false, false},
        {"bmp", "Bitmaps", ReadBmp, true, false},
        {"jpeg", "JPEG Image File", ReadJpeg, false, true},
        {"jpg", "JPEG Image File", ReadJpeg, false, true},
        {"gif", "GIF Image", ReadGif, false, false},
        {"tif", "TIFF-Format", ReadTiff, false, true},
        {"tga", "TGA-Format", ReadTga, false, true},
        {"pcd", "PCD-Format", ReadPcd, false, true},
        {"pcx", "PCX-Format", ReadPcx, false, true},
        {"png", "Portable Network Graphics", ReadPng, false, false},
    };
    return registry;
}

std::string FileExtension(std::string_view path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

const ImageFormat* FindImageFormat(std::string_view path)
{
    const std::string extension = Lower(FileExtension(path));
    const auto& registry = ImageFormatRegistry();
    for (auto entry = registry.rbegin(); entry != registry.rend(); ++entry) {
        if (extension == entry->extension)
            return &*entry;
    }
    return nullptr;
}

Image DecodeImage(std::string_view path, ByteSpan file)
{
    const ImageFormat* format = FindImageFormat(path);
    if (!format)
        throw Error("Unknown picture file extension (." + FileExtension(path) + ")");
    // A read given up while its file was loading stops before decoding, and one given up while
    // decoding stops before the compose pass, even where the reader has no checkpoints of its own.
    ReadCheckpoint(0, 1);
    const bool compose = !format->keepsAlpha && !format->readsOpaque;
    // Rows a reader tells are final are composed before the listener hears of them: only then are
    // they what this function gives.
    int composed = 0;
    ReadControl* control = CurrentReadControl();
    std::optional<ScopedRowsListener> composing;
    if (compose && control != nullptr && control->RowsFinalListener()) {
        composing.emplace(*control, [&composed, next = control->RowsFinalListener()](
                                        const std::shared_ptr<Image>& image, int rows) {
            ComposeOntoBlack(*image, composed, rows);
            composed = std::max(composed, rows);
            next(image, rows);
        });
    }
    Image image = format->read(file);
    composing.reset();
    ReadCheckpoint(1, 1);
    if (compose)
        ComposeOntoBlack(image, composed, image.Height());
    return image;
}

Image ReadImageFile(const std::string& path)
{
    // The extension is checked before the file is touched, so an unknown one is reported as such.
    if (!FindImageFormat(path))
        throw Error("Unknown picture file extension (." + FileExtension(path) + ")");
    // Mapped rather than read: the readers give back the pages they are done with, so the file's
    // bytes and the picture are never both held in full.
    MappedFile file(path);
    ScopedFileRelease release(file);
    return DecodeImage(path, file.Bytes());
}

ImageWriter FindImageWriter(std::string_view path)
{
    const WriterEntry* entry = FindWriterEntry(path);
    return entry ? entry->write : nullptr;
}

bool SaveImageFile(const Image& image, const std::string& path)
{
    const WriterEntry* entry = FindWriterEntry(path);
    if (!entry)
        return false;
    // Encoded straight into the new file: the temporary file and the rename already keep a failed
    // write from leaving a partial file at path.
    ReplaceFile(path, [&](ByteSink& sink) { entry->stream(image, sink); });
    return true;
}

bool SaveImageRows(RowSource& rows, const std::string& path)
{
    const WriterEntry* entry = FindWriterEntry(path);
    if (!entry)
        return false;
    ReplaceFile(path, [&](ByteSink& sink) { entry->rows(rows, sink); });
    return true;
}

}  // namespace imaging
