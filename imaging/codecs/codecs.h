#pragma once

// Every image codec: a reader takes a file's bytes and returns the picture with the alpha the file
// gives it (composing onto black is the registry's business); a writer returns the encoded file.
// Readers throw Error with their format's failure text and never read outside the bytes given;
// they check a picture's size with CheckImageSize before allocating it.

#include "imaging/byte_sink.h"
#include "imaging/image.h"
#include "imaging/row_source.h"

#include <cstdint>
#include <span>
#include <vector>

namespace imaging {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

// The writers that stream give their file to a sink in pieces; the form returning Bytes gives the
// same bytes whole, collected in a buffer that starts with room for expectedSize bytes.
using StreamingWriter = void (*)(const Image&, ByteSink&);
inline Bytes EncodeInMemory(const Image& image, StreamingWriter write, std::size_t expectedSize)
{
    MemorySink sink;
    sink.Reserve(expectedSize);
    write(image, sink);
    return sink.Take();
}

// The streaming writers also take their rows from a RowSource, a band at a time, and write the
// same bytes as for the image those rows make.
using RowWriter = void (*)(RowSource&, ByteSink&);

// Windows bitmap: every standard variant. 32-bit pixels keep their fourth byte as alpha; every
// other depth gives alpha 255.
Image ReadBmp(ByteSpan file);
// 40-byte information header, 32 bits per pixel, uncompressed, rows bottom-up, alpha as the
// fourth byte.
Bytes WriteBmp(const Image& image);
void WriteBmp(const Image& image, ByteSink& sink);
void WriteBmp(RowSource& rows, ByteSink& sink);

// Windows icon: the entry with the most pixels, then the most colours. Transparent parts get alpha 0.
Image ReadIco(ByteSpan file);

// JPEG at full size.
Image ReadJpeg(ByteSpan file);
// Baseline JFIF, 24-bit colour, quality 90; the same image always gives the same bytes.
Bytes WriteJpeg(const Image& image);
void WriteJpeg(const Image& image, ByteSink& sink);
void WriteJpeg(RowSource& rows, ByteSink& sink);

// GIF: the first image, on its logical screen; transparent pixels get alpha 0.
Image ReadGif(ByteSpan file);
// One image with the 216-colour palette, every pixel reduced without dithering, LZW-compressed.
Bytes WriteGif(const Image& image);
// The palette entry a pixel takes in a written GIF: 36 x red level + 6 x green level + blue level,
// each level (value + 3) div 51.
int GifPaletteIndex(Pixel pixel);

// PNG: every colour type and bit depth, interlaced or not, with transparency as alpha.
Image ReadPng(ByteSpan file);
// Colour type 2, 8 bits per sample, not interlaced; chunks IHDR, IDAT, IEND only.
Bytes WritePng(const Image& image);
void WritePng(const Image& image, ByteSink& sink);
void WritePng(RowSource& rows, ByteSink& sink);

// TIFF: the first directory; see the reader for what is accepted.
Image ReadTiff(ByteSpan file);
// Baseline, little-endian, uncompressed chunky RGB, 8 bits per sample, one strip.
Bytes WriteTiff(const Image& image);
void WriteTiff(const Image& image, ByteSink& sink);
void WriteTiff(RowSource& rows, ByteSink& sink);

// Truevision TGA: types 1, 2, 3, 9, 10, 11.
Image ReadTga(ByteSpan file);
// Type 2, 24 bits per pixel, rows top-down.
Bytes WriteTga(const Image& image);
void WriteTga(const Image& image, ByteSink& sink);
void WriteTga(RowSource& rows, ByteSink& sink);

// ZSoft PCX version 5: 24-bit as three planes or 256 colours in one plane.
Image ReadPcx(ByteSpan file);
// Version 5, run-length encoded, three 8-bit planes per line, bytes per line equal to the width.
Bytes WritePcx(const Image& image);

// Kodak Photo CD: the Base image, 768 x 512, or 512 x 768 when portrait.
Image ReadPcd(ByteSpan file);

// Windows metafile, placeable or plain, and enhanced metafile: the records replayed onto a
// transparent picture of the metafile's own size (placeable header or frame at 96 pixels per inch;
// a plain metafile's window extent, one pixel per unit). Unknown records are skipped, and so are
// records whose contents are damaged; a file whose records run past its end fails.
Image ReadWmf(ByteSpan file);
Image ReadEmf(ByteSpan file);

}  // namespace imaging
