#pragma once

// Conversions between the rows that files store and Pixels, shared by the readers and writers.
// Every SIMD level gives the same bytes; the level in force (ActiveSimdLevel) is used.

#include "imaging/byte_sink.h"
#include "imaging/image.h"
#include "imaging/row_source.h"

#include <cstddef>
#include <cstdint>

namespace imaging {

// count pixels stored as red, green, blue bytes (or blue, green, red) become opaque Pixels.
void RgbToPixels(const std::uint8_t* rgb, std::size_t count, Pixel* out);
void BgrToPixels(const std::uint8_t* bgr, std::size_t count, Pixel* out);

// count Pixels become red, green, blue bytes (or blue, green, red); alpha is dropped.
void PixelsToRgb(const Pixel* pixels, std::size_t count, std::uint8_t* out);
void PixelsToBgr(const Pixel* pixels, std::size_t count, std::uint8_t* out);

// count one-byte indexes become the palette's entries. False when an index is paletteSize or more;
// out is then partly written.
bool IndexesToPixels(const std::uint8_t* indexes, std::size_t count, const Pixel* palette, std::size_t paletteSize,
                     Pixel* out);

// Gives the source's rows, top to bottom, to sink as three bytes a pixel made by convert
// (PixelsToRgb or PixelsToBgr), a band of rows at a time.
void WriteThreeByteRows(RowSource& image, void (*convert)(const Pixel*, std::size_t, std::uint8_t*), ByteSink& sink);

}  // namespace imaging
