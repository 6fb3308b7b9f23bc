#pragma once

// Reading the codec tests' fixture files and the source pictures they were converted from, and
// the small byte helpers the tests build files with.

#include "imaging/codecs/codecs.h"
#include "imaging/image.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace testing_support {

// The bytes of the file `name` in the fixture folder tests/data/<folder>; a failed expectation and
// no bytes when it cannot be opened.
imaging::Bytes ReadFixture(const std::string& folder, const std::string& name);

// A plain-text PNM (P3 colour or P2 grey, maximum 255) from a fixture folder, as an opaque image.
imaging::Image ReadPnmFixture(const std::string& folder, const std::string& name);

// A NetPBM PAM from a fixture folder: grey, grey+alpha, RGB or RGBA, 8 or 16 bits. 16-bit values
// are reduced to 8 bits by rounding value x 255 / 65535.
imaging::Image ReadPamFixture(const std::string& folder, const std::string& name);

// The colours of `colours` with the alpha of the grey picture `grey` (its blue channel).
imaging::Image WithAlphaOf(imaging::Image colours, const imaging::Image& grey);

// A fully transparent pixel's colour is not part of the picture (writers store what they like):
// every such pixel becomes 0, so pictures compare on what is visible.
imaging::Image ClearTransparentColours(imaging::Image image);

// The source pictures of tests/data/fixture_sources.sh, 9 x 5 each, with m = min(x, 5).
imaging::Image ColourSource();     // colour.ppm: red 30m+10, green 50y+5, blue (17my+3) mod 256
imaging::Image FewColourSource();  // few.ppm: colour (x + 2y) mod 12 of a 12-colour table
imaging::Image GreySource();       // grey.pgm: 36m+9y
imaging::Image Grey16Source();     // grey16.pgm: 17 * ((x + 3y) mod 16)
imaging::Image BilevelSource();    // bilevel.pbm: black where (x + y) mod 3 is 0, else white

// The text of the imaging::Error that `read` throws for the file, or "(no error)".
std::string ReadError(imaging::Image (*read)(imaging::ByteSpan), imaging::ByteSpan file);

// Whether a reader's failure text is the expected one: the whole text, or only its start when the
// expected text ends in "...".
::testing::AssertionResult ErrorTextMatches(const std::string& expected, const std::string& actual);

// A fixture file's name without its extension, as the name of the test case that reads it.
std::string FileStem(const std::string& file);

// Little-endian values appended to, or written over, a file being built.
void Put16(imaging::Bytes& b, std::uint16_t v);
void Put32(imaging::Bytes& b, std::uint32_t v);
void Patch32(imaging::Bytes& b, std::size_t at, std::uint32_t v);

}  // namespace testing_support
