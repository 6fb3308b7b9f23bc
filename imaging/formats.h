#pragma once

// The image file formats by extension: the registry of readers and the list of writers.

#include "imaging/codecs/codecs.h"

#include <string>
#include <string_view>
#include <vector>

namespace imaging {

struct ImageFormat {
    const char* extension;    // lower case, without the dot
    const char* description;
    Image (*read)(ByteSpan file);
    bool keepsAlpha;          // only bitmaps keep the alpha their file gives; all else is composed onto black
    bool readsOpaque;         // the reader gives only opaque pixels, so composing them would change nothing
};

// In the order the formats are registered; searched from the last entry to the first.
const std::vector<ImageFormat>& ImageFormatRegistry();

// The extension of path without its dot, as written ("" when the name has none).
std::string FileExtension(std::string_view path);

// The registry entry for path's extension, letter case ignored; null when there is none.
const ImageFormat* FindImageFormat(std::string_view path);

// Decodes a file's bytes as the format of path's extension and applies the alpha rule. Throws Error
// "Unknown picture file extension (.%s)" or the reader's own failure text.
Image DecodeImage(std::string_view path, ByteSpan file);

// Reads the image file at path (see DecodeImage). Throws Error when the file cannot be read.
Image ReadImageFile(const std::string& path);

// The writer for path's extension, letter case ignored; null when the extension has none.
using ImageWriter = Bytes (*)(const Image&);
ImageWriter FindImageWriter(std::string_view path);

// Writes image to path in the format of its extension. The file is encoded into a new file beside
// path, which then replaces path atomically, or is written over it when only the file itself is writable (see
// ReplaceFile); a failure throws Error ("Cannot create file %s. " and the reason when the file cannot
// be written) and leaves path as it was. An extension without a writer writes nothing and returns false.
bool SaveImageFile(const Image& image, const std::string& path);

// As SaveImageFile, with the picture's rows taken from rows a band at a time as they are written,
// so that a picture made on the fly is never whole in memory (GIF and PCX, which need the whole
// picture, gather it first). The file is byte for byte what SaveImageFile writes for the picture
// the rows make.
bool SaveImageRows(RowSource& rows, const std::string& path);

}  // namespace imaging
