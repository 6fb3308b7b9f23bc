#include "imaging/formats.h"

#include "imaging/error.h"
#include "imaging/file_io.h"
#include "imaging/read_control.h"

#include <algorithm>
#include <cctype>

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
};

// The extensions that Save writes. Icons, metafiles and Photo CD pictures are read, never written.
const WriterEntry kWriters[] = {
    {"bmp", WriteBmp}, {"jpg", WriteJpeg}, {"jpeg", WriteJpeg}, {"gif", WriteGif},
    {"png", WritePng}, {"pcx", WritePcx},  {"tif", WriteTiff},   {"tga", WriteTga},
};

}  // namespace

const std::vector<ImageFormat>& ImageFormatRegistry()
{
    // The four-letter TIFF extension is deliberately absent: such files are neither read nor written.
    static const std::vector<ImageFormat> registry = {
        {"wmf", "Metafiles", ReadWmf, false},
        {"emf", "Enhanced Metafiles", ReadEmf, false},
        {"ico", "Icons", ReadIco, false},
        {"bmp", "Bitmaps", ReadBmp, true},
        {"jpeg", "JPEG Image File", ReadJpeg, false},
        {"jpg", "JPEG Image File", ReadJpeg, false},
        {"gif", "GIF Image", ReadGif, false},
        {"tif", "TIFF-Format", ReadTiff, false},
        {"tga", "TGA-Format", ReadTga, false},
        {"pcd", "PCD-Format", ReadPcd, false},
        {"pcx", "PCX-Format", ReadPcx, false},
        {"png", "Portable Network Graphics", ReadPng, false},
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
    Image image = format->read(file);
    ReadCheckpoint(1, 1);
    if (!format->keepsAlpha)
        ComposeOntoBlack(image);
    return image;
}

Image ReadImageFile(const std::string& path)
{
    // The extension is checked before the file is touched, so an unknown one is reported as such.
    if (!FindImageFormat(path))
        throw Error("Unknown picture file extension (." + FileExtension(path) + ")");
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    return DecodeImage(path, bytes);
}

ImageWriter FindImageWriter(std::string_view path)
{
    const std::string extension = Lower(FileExtension(path));
    for (const WriterEntry& entry : kWriters) {
        if (extension == entry.extension)
            return entry.write;
    }
    return nullptr;
}

bool SaveImageFile(const Image& image, const std::string& path)
{
    const ImageWriter write = FindImageWriter(path);
    if (!write)
        return false;
    const Bytes bytes = write(image);
    ReplaceFile(path, bytes);
    return true;
}

}  // namespace imaging
