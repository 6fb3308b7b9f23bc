#include "support/fixtures.h"

#include "imaging/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace testing_support {

using imaging::Bytes;
using imaging::Image;
using imaging::MakePixel;
using imaging::Pixel;

namespace {

std::string FixturePath(const std::string& folder, const std::string& name)
{
    return std::string(TEST_DATA_DIR) + "/" + folder + "/" + name;
}

// A 9 x 5 grey picture with the grey of each pixel from `grey(x, y)`.
template <class Grey>
Image GreyPicture(Grey grey)
{
    Image image(9, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) {
            const unsigned v = grey(x, y);
            image.At(x, y) = MakePixel(v, v, v);
        }
    return image;
}

}  // namespace

Bytes ReadFixture(const std::string& folder, const std::string& name)
{
    const std::string path = FixturePath(folder, name);
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open " << path;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Image ReadPnmFixture(const std::string& folder, const std::string& name)
{
    std::ifstream in(FixturePath(folder, name));
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    EXPECT_TRUE(in.good() && (magic == "P3" || magic == "P2") && maximum == 255) << name;
    Image image(width, height);
    for (Pixel& p : image.Pixels()) {
        unsigned r = 0, g = 0, b = 0;
        if (magic == "P3") {
            in >> r >> g >> b;
        } else {
            in >> r;
            g = b = r;
        }
        p = MakePixel(r, g, b);
    }
    EXPECT_FALSE(in.fail()) << name;
    return image;
}

Image ReadPamFixture(const std::string& folder, const std::string& name)
{
    const Bytes bytes = ReadFixture(folder, name);
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t end = text.find("ENDHDR\n");
    if (end == std::string::npos) {
        ADD_FAILURE() << name << " is not a PAM file";
        return Image();
    }
    std::istringstream header(text.substr(0, end));
    int width = 0, height = 0, depth = 0, maxval = 0;
    std::string key;
    while (header >> key) {
        if (key == "WIDTH") header >> width;
        else if (key == "HEIGHT") header >> height;
        else if (key == "DEPTH") header >> depth;
        else if (key == "MAXVAL") header >> maxval;
        else if (key == "TUPLTYPE") header >> key;
    }
    const std::size_t sampleBytes = maxval > 255 ? 2 : 1;
    std::size_t pos = end + 7;
    if (bytes.size() - pos != std::size_t(width) * std::size_t(height) * std::size_t(depth) * sampleBytes) {
        ADD_FAILURE() << name << " has the wrong size";
        return Image();
    }
    auto sample = [&]() -> unsigned {
        unsigned v = bytes[pos++];
        if (sampleBytes == 2) {
            v = (v << 8) | bytes[pos++];
            return (v * 255 + 32767) / 65535;
        }
        return v;
    };
    Image image(width, height);
    for (Pixel& p : image.Pixels()) {
        unsigned s[4] = {0, 0, 0, 255};
        for (int c = 0; c < depth; ++c)
            s[c] = sample();
        if (depth <= 2)
            p = MakePixel(s[0], s[0], s[0], depth == 2 ? s[1] : 255);
        else
            p = MakePixel(s[0], s[1], s[2], s[3]);
    }
    return image;
}

Image WithAlphaOf(Image colours, const Image& grey)
{
    EXPECT_EQ(grey.PixelCount(), colours.PixelCount());
    for (std::size_t i = 0; i < colours.PixelCount() && i < grey.PixelCount(); ++i)
        colours.Pixels()[i] = (colours.Pixels()[i] & 0x00FFFFFFu) | (Pixel(imaging::Blue(grey.Pixels()[i])) << 24);
    return colours;
}

Image ClearTransparentColours(Image image)
{
    for (Pixel& p : image.Pixels())
        if (imaging::Alpha(p) == 0)
            p = 0;
    return image;
}

Image ColourSource()
{
    Image image(9, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) {
            unsigned m = unsigned(std::min(x, 5));
            image.At(x, y) = MakePixel(30 * m + 10, 50 * unsigned(y) + 5, (17 * m * unsigned(y) + 3) % 256);
        }
    return image;
}

Image FewColourSource()
{
    static const Pixel kFew[12] = {
        MakePixel(255, 0, 0),    MakePixel(0, 255, 0),    MakePixel(0, 0, 255),     MakePixel(255, 255, 0),
        MakePixel(0, 255, 255),  MakePixel(255, 0, 255),  MakePixel(136, 68, 34),   MakePixel(34, 68, 136),
        MakePixel(17, 204, 85),  MakePixel(238, 238, 238), MakePixel(0, 0, 0),      MakePixel(102, 102, 102),
    };
    Image image(9, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            image.At(x, y) = kFew[(x + 2 * y) % 12];
    return image;
}

Image GreySource()
{
    return GreyPicture([](int x, int y) { return 36 * unsigned(std::min(x, 5)) + 9 * unsigned(y); });
}

Image Grey16Source()
{
    return GreyPicture([](int x, int y) { return 17 * unsigned((x + 3 * y) % 16); });
}

Image BilevelSource()
{
    return GreyPicture([](int x, int y) { return (x + y) % 3 == 0 ? 0u : 255u; });
}

std::string ReadError(Image (*read)(imaging::ByteSpan), imaging::ByteSpan file)
{
    try {
        read(file);
    } catch (const imaging::Error& e) {
        return e.what();
    }
    return "(no error)";
}

::testing::AssertionResult ErrorTextMatches(const std::string& expected, const std::string& actual)
{
    const bool start = expected.ends_with("...");
    const std::string wanted = start ? expected.substr(0, expected.size() - 3) : expected;
    if (start ? actual.substr(0, wanted.size()) == wanted : actual == wanted)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the error is \"" << actual << "\", expected \"" << expected << "\"";
}

std::string FileStem(const std::string& file) { return file.substr(0, file.find('.')); }

void Put16(Bytes& b, std::uint16_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

void Put32(Bytes& b, std::uint32_t v)
{
    Put16(b, std::uint16_t(v));
    Put16(b, std::uint16_t(v >> 16));
}

void Patch32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

}  // namespace testing_support
