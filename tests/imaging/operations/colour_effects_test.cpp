#include "imaging/operations/colour_effects.h"

#include "operation_test_support.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

namespace {

using imaging::Image;
using imaging::MakePixel;
using imaging::Pixel;
using operation_tests::ForEveryPath;
using operation_tests::PathText;
using operation_tests::RandomImage;
using operation_tests::Size;
using testing_support::ImagesEqual;
using testing_support::PixelText;

Image ReferenceInvert(Image image)
{
    for (Pixel& p : image.Pixels())
        p = MakePixel(255 - imaging::Red(p), 255 - imaging::Green(p), 255 - imaging::Blue(p), imaging::Alpha(p));
    return image;
}

Image ReferenceGrayscale(Image image)
{
    for (Pixel& p : image.Pixels()) {
        const unsigned grey = (61 * imaging::Red(p) + 174 * imaging::Green(p) + 21 * imaging::Blue(p)) / 256;
        p = MakePixel(grey, grey, grey, 255);
    }
    return image;
}

TEST(ColourEffects, InvertMatchesReferenceOnEveryPath)
{
    unsigned seed = 10;
    ForEveryPath([&](imaging::SimdLevel level, int threads, Size size) {
        const Image source = RandomImage(size.width, size.height, seed++);
        Image image = source;
        imaging::Invert(image);
        EXPECT_TRUE(ImagesEqual(ReferenceInvert(source), image)) << PathText(level, threads, size);
    });
}

TEST(ColourEffects, GrayscaleMatchesReferenceOnEveryPath)
{
    unsigned seed = 20;
    ForEveryPath([&](imaging::SimdLevel level, int threads, Size size) {
        const Image source = RandomImage(size.width, size.height, seed++);
        Image image = source;
        imaging::Grayscale(image);
        EXPECT_TRUE(ImagesEqual(ReferenceGrayscale(source), image)) << PathText(level, threads, size);
    });
}

struct PixelCase {
    Pixel before;
    Pixel inverted;
    Pixel grey;
};

// Each pixel is repeated along a row long enough for every vector path to see it.
TEST(ColourEffects, WorkedPixels)
{
    const PixelCase cases[] = {
        {MakePixel(255, 0, 0), MakePixel(0, 255, 255), MakePixel(60, 60, 60)},  // 61 * 255 >> 8
        {MakePixel(0, 255, 0), MakePixel(255, 0, 255), MakePixel(173, 173, 173)},
        {MakePixel(0, 0, 255), MakePixel(255, 255, 0), MakePixel(20, 20, 20)},
        {MakePixel(255, 255, 255), MakePixel(0, 0, 0), MakePixel(255, 255, 255)},
        {MakePixel(0, 0, 0, 0), MakePixel(255, 255, 255, 0), MakePixel(0, 0, 0, 255)},
        {MakePixel(10, 20, 30, 77), MakePixel(245, 235, 225, 77), MakePixel(18, 18, 18, 255)},
    };
    for (imaging::SimdLevel level : operation_tests::SimdLevels()) {
        const operation_tests::PathLimit limit(level, 1);
        for (const PixelCase& c : cases) {
            Image inverted(19, 1, c.before);
            imaging::Invert(inverted);
            EXPECT_TRUE(ImagesEqual(Image(19, 1, c.inverted), inverted))
                << PixelText(c.before) << " " << operation_tests::LevelName(level);
            Image grey(19, 1, c.before);
            imaging::Grayscale(grey);
            EXPECT_TRUE(ImagesEqual(Image(19, 1, c.grey), grey))
                << PixelText(c.before) << " " << operation_tests::LevelName(level);
        }
    }
}

TEST(ColourEffects, InvertTwiceGivesBackTheStart)
{
    const Image start = RandomImage(37, 11, 5);
    Image image = start;
    imaging::Invert(image);
    imaging::Invert(image);
    EXPECT_TRUE(ImagesEqual(start, image));
}

}  // namespace
