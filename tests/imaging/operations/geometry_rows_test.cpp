// The turned, flipped and mirrored pictures made a band of rows at a time: the same pixels as the
// whole-picture operations for any band, every writer fed from them writes the same file as from
// the finished picture, and the band path never holds a second picture.

#include "imaging/formats.h"
#include "imaging/operations/geometry.h"
#include "support/image_compare.h"
#include "support/memory_limit.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <sys/mman.h>

namespace {

using imaging::Image;
using imaging::RowSource;
using testing_support::ImagesEqual;
using testing_support::PatternImage;

struct Transform {
    const char* name;
    void (*apply)(Image&);
    std::unique_ptr<RowSource> (*rows)(imaging::ImageView);
};

const Transform kTransforms[] = {
    {"flip", imaging::Flip, imaging::FlippedRows},
    {"mirror", imaging::Mirror, imaging::MirroredRows},
    {"rotate", imaging::RotateQuarterClockwise, imaging::RotatedQuarterClockwiseRows},
};

// Sizes that leave odd remainders of the four-pixel groups and of the writers' bands, with more
// than one band each way, and single rows and columns.
const std::pair<int, int> kSizes[] = {{1, 1}, {1, 9}, {9, 1}, {7, 5}, {1021, 150}, {301, 997}};

// The rows of source gathered into a picture, taken in bands of count rows from the bottom up.
Image Gather(RowSource& source, int count)
{
    Image image = Image::Uninitialised(source.Width(), source.Height());
    std::vector<const imaging::Pixel*> rows(static_cast<std::size_t>(count));
    for (int end = source.Height(); end > 0; end -= count) {
        const int first = std::max(0, end - count);
        source.Band(first, end - first, rows.data());
        for (int i = 0; i < end - first; ++i)
            std::copy_n(rows[std::size_t(i)], image.Width(), image.Row(first + i));
    }
    return image;
}

TEST(GeometryRows, GiveThePixelsOfTheWholePictureOperationInAnyBands)
{
    for (const Transform& transform : kTransforms) {
        for (const auto& [width, height] : kSizes) {
            const Image source = PatternImage(width, height, unsigned(width + height));
            Image expected = source;
            transform.apply(expected);
            for (int count : {1, 3, 4, 7, 64}) {
                const std::unique_ptr<RowSource> rows = transform.rows(source);
                EXPECT_TRUE(ImagesEqual(expected, Gather(*rows, count)))
                    << transform.name << " " << width << "x" << height << " in bands of " << count;
            }
        }
    }
}

// Every writer, fed by the bands, writes byte for byte the file of the finished picture: after
// none to three whole turns, so all four turns of the picture and their flips go through the bands.
TEST(GeometryRows, EveryWriterWritesTheFileOfTheFinishedPicture)
{
    testing_support::TempFolder folder;
    for (const char* extension : {"bmp", "jpg", "png", "tif", "tga", "gif", "pcx"}) {
        for (const auto& [width, height] : {kSizes[3], kSizes[4], kSizes[5]}) {
            for (int turns = 0; turns < 4; ++turns) {
                Image source = PatternImage(width, height, unsigned(turns + 1));
                for (int i = 0; i < turns; ++i)
                    imaging::RotateQuarterClockwise(source);
                for (const Transform& transform : kTransforms) {
                    const std::string what = std::string(transform.name) + " after " + std::to_string(turns) +
                                             " turns of " + std::to_string(width) + "x" + std::to_string(height) +
                                             " as " + extension;
                    const QString whole = folder.File(QStringLiteral("whole.") + extension);
                    const QString bands = folder.File(QStringLiteral("bands.") + extension);
                    Image expected = source;
                    transform.apply(expected);
                    ASSERT_TRUE(imaging::SaveImageFile(expected, QFile::encodeName(whole).toStdString())) << what;
                    const std::unique_ptr<RowSource> rows = transform.rows(source);
                    ASSERT_TRUE(imaging::SaveImageRows(*rows, QFile::encodeName(bands).toStdString())) << what;
                    const QByteArray wholeBytes = testing_support::ReadBytes(whole);
                    ASSERT_FALSE(wholeBytes.isEmpty()) << what;
                    EXPECT_TRUE(wholeBytes == testing_support::ReadBytes(bands)) << what;
                }
            }
        }
    }
}

// With room for the source and a few megabytes more, a turned picture goes to a file through the
// bands, where a second picture would not fit.
TEST(GeometryRows, ATurnWrittenFromBandsNeedsNoSecondPicture)
{
    testing_support::TempFolder folder;
    const std::string path = QFile::encodeName(folder.File("out.bmp")).toStdString();
    const Image source = PatternImage(3000, 2000);  // 24 MB
    constexpr std::uint64_t kRoom = std::uint64_t(8) << 20;
    // The limit does bite: new memory for a second picture is refused. (Asked of the system
    // directly: malloc might find it among what earlier tests in this process freed.)
    EXPECT_EQ("refused", testing_support::InChildWithMemoryLimit(kRoom, [&] {
                  const std::size_t bytes = source.PixelCount() * sizeof(imaging::Pixel);
                  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                  return std::string(p == MAP_FAILED ? "refused" : "given");
              }));
    EXPECT_EQ("saved", testing_support::InChildWithMemoryLimit(kRoom, [&] {
                  const std::unique_ptr<RowSource> rows = imaging::RotatedQuarterClockwiseRows(source);
                  return imaging::SaveImageRows(*rows, path) ? std::string("saved") : std::string("not saved");
              }));
    Image expected = source;
    imaging::RotateQuarterClockwise(expected);
    EXPECT_TRUE(ImagesEqual(expected, imaging::ReadImageFile(path)));
}

}  // namespace
