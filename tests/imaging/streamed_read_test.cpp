// A picture read on a thread of its own while its rows are taken: every command's row form gives
// the pixels of the command applied to the whole picture, a read that fails part-way fails the
// rows with the reader's own text, and a writer that fails part-way lets the read end cleanly.

#include "imaging/byte_sink.h"
#include "imaging/formats.h"
#include "imaging/operations/commands.h"
#include "imaging/resampling/resample.h"
#include "imaging/streamed_read.h"
#include "support/fixtures.h"
#include "support/image_compare.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using imaging::Image;
using imaging::RowSource;
using testing_support::ImagesEqual;
using testing_support::PatternImage;
using testing_support::TempFolder;

std::string Path(const QString& path) { return QFile::encodeName(path).toStdString(); }

void WriteFile(const QString& path, const imaging::Bytes& bytes)
{
    testing_support::WriteBytes(path, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

// The rows of source gathered into a picture, taken top down in bands of count rows, as writers do.
Image Gather(RowSource& source, int count)
{
    Image image = Image::Uninitialised(source.Width(), source.Height());
    std::vector<const imaging::Pixel*> rows(static_cast<std::size_t>(count));
    for (int first = 0; first < source.Height(); first += count) {
        const int n = std::min(count, source.Height() - first);
        source.Band(first, n, rows.data());
        for (int i = 0; i < n; ++i)
            std::copy_n(rows[std::size_t(i)], image.Width(), image.Row(first + i));
    }
    return image;
}

// The values each command is tried with: none for a command that takes none.
std::vector<std::string> ValuesOf(const imaging::ImageCommand& command, int width, int height)
{
    if (command.name == "brightness" || command.name == "contrast")
        return {"60", "-255", "255"};
    if (command.name != "resize")
        return {""};
    std::vector<std::string> values;
    for (const imaging::Resampler& resampler : imaging::Resamplers()) {
        for (const auto& [w, h] : {std::pair{(width + 1) / 2, (height + 1) / 2}, std::pair{width * 3 / 2, height * 5 / 3},
                                   std::pair{width, height}, std::pair{width / 3 + 1, height * 2}, std::pair{1, 1}})
            values.push_back(std::to_string(w) + "x" + std::to_string(h) + "," + std::string(resampler.name));
    }
    return values;
}

TEST(StreamedRead, RowFormsGiveWhatTheCommandsGiveToTheWholePicture)
{
    TempFolder folder;
    // Pictures of odd sizes from the readers that give their rows as they come (PNG in one pass,
    // JPEG, with and without alpha to compose) and from those that give them at the end (an
    // interlaced PNG, a CMYK JPEG, a bitmap).
    const Image pattern = PatternImage(97, 301, 7);
    ASSERT_TRUE(imaging::SaveImageFile(pattern, Path(folder.File("pattern.png"))));
    ASSERT_TRUE(imaging::SaveImageFile(pattern, Path(folder.File("pattern.jpg"))));
    ASSERT_TRUE(imaging::SaveImageFile(pattern, Path(folder.File("pattern.bmp"))));
    // With alpha in every pixel, so that the rows are composed onto black band by band as they come.
    QImage translucent(pattern.Width(), pattern.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < pattern.Height(); ++y)
        for (int x = 0; x < pattern.Width(); ++x)
            translucent.setPixel(x, y, (pattern.At(x, y) & 0xFFFFFFu) | (unsigned((x * 7 + y * 3) & 0xFF) << 24));
    ASSERT_TRUE(translucent.save(folder.File("translucent.png"), "PNG"));
    std::vector<QString> inputs = {folder.File("pattern.png"), folder.File("translucent.png"), folder.File("pattern.jpg"),
                                   folder.File("pattern.bmp")};
    for (const auto& [fixtureFolder, name] : {std::pair{"png", "rgba_8.png"}, std::pair{"png", "rgba_8_adam7.png"},
                                              std::pair{"png", "palette_8_trns.png"}, std::pair{"jpeg", "progressive.jpg"},
                                              std::pair{"jpeg", "cmyk.jpg"}, std::pair{"jpeg", "grey.jpg"}}) {
        WriteFile(folder.File(name), testing_support::ReadFixture(fixtureFolder, name));
        inputs.push_back(folder.File(name));
    }

    for (const QString& input : inputs) {
        const std::string path = Path(input);
        const Image picture = imaging::ReadImageFile(path);
        for (int count : {1, 7, imaging::RowBandHeight(picture.Width())}) {
            imaging::StreamedRead read(path);
            imaging::ArrivingRows rows(read);
            EXPECT_TRUE(ImagesEqual(picture, Gather(rows, count))) << path << " as it is, in bands of " << count;
        }
        for (const imaging::ImageCommand& command : imaging::ImageCommands()) {
            if (!command.rows)
                continue;
            for (const std::string& value : ValuesOf(command, picture.Width(), picture.Height())) {
                Image expected = picture;
                command.apply(expected, value);
                for (int count : {1, 7, imaging::RowBandHeight(expected.Width())}) {
                    imaging::StreamedRead read(path);
                    const std::unique_ptr<RowSource> rows = command.rows(read, value);
                    ASSERT_TRUE(rows);
                    EXPECT_TRUE(ImagesEqual(expected, Gather(*rows, count)))
                        << path << " " << command.name << "=" << value << " in bands of " << count;
                }
            }
        }
    }
}

// The reader's failure text, or "read" when the file reads.
std::string ReadFailure(const std::string& path)
{
    try {
        imaging::ReadImageFile(path);
        return "read";
    } catch (const imaging::Error& e) {
        return e.what();
    }
}

// What taking every row of the file as it is read gives: the failure text, or "taken".
std::string StreamedFailure(const std::string& path, int count)
{
    try {
        imaging::StreamedRead read(path);
        imaging::ArrivingRows rows(read);
        Gather(rows, count);
        return "taken";
    } catch (const imaging::Error& e) {
        return e.what();
    }
}

TEST(StreamedRead, AReadFailingPartWayFailsTheRowsWithTheReadersOwnText)
{
    TempFolder folder;
    ASSERT_TRUE(imaging::SaveImageFile(PatternImage(64, 3001, 3), Path(folder.File("tall.png"))));
    const QByteArray png = testing_support::ReadBytes(folder.File("tall.png"));
    // Cut in the middle of the pixels, and damaged only after the last of them (the end chunk's
    // check sum): every row decodes, and still the file is not a picture.
    testing_support::WriteBytes(folder.File("cut.png"), png.left(png.size() * 3 / 5));
    QByteArray damagedEnd = png;
    damagedEnd[damagedEnd.size() - 1] = char(damagedEnd[damagedEnd.size() - 1] ^ 0x55);
    testing_support::WriteBytes(folder.File("damaged-end.png"), damagedEnd);

    for (const char* name : {"cut.png", "damaged-end.png"}) {
        const std::string path = Path(folder.File(name));
        const std::string expected = ReadFailure(path);
        ASSERT_TRUE(expected.starts_with("PNG: ")) << name << ": " << expected;
        for (int count : {1, 64, 3001})
            EXPECT_EQ(StreamedFailure(path, count), expected) << name << " in bands of " << count;
    }
}

// Fails once it has been given limit bytes.
class FailingSink final : public imaging::ByteSink {
public:
    explicit FailingSink(std::size_t limit) : limit_(limit) {}
    void Write(std::span<const std::uint8_t> bytes) override
    {
        written_ += bytes.size();
        if (written_ > limit_)
            throw imaging::Error("The disk is full");
    }

private:
    std::size_t limit_;
    std::size_t written_ = 0;
};

std::size_t Threads() { return std::size_t(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

TEST(StreamedRead, AWriterFailingPartWayLetsTheReadEndCleanly)
{
    TempFolder folder;
    const Image picture = PatternImage(640, 2001, 5);
    ASSERT_TRUE(imaging::SaveImageFile(picture, Path(folder.File("in.png"))));
    const std::string path = Path(folder.File("in.png"));
    const std::size_t threads = Threads();
    for (std::size_t limit : {std::size_t(0), std::size_t(100000)}) {
        {
            imaging::StreamedRead read(path);
            imaging::ArrivingRows rows(read);
            FailingSink sink(limit);
            try {
                imaging::WritePng(rows, sink);
                ADD_FAILURE() << "the write did not fail";
            } catch (const imaging::Error& e) {
                EXPECT_STREQ(e.what(), "The disk is full");
            }
        }
        EXPECT_EQ(Threads(), threads) << "after failing at " << limit << " bytes";
    }
    // Nothing of the failed reads is left in the way of the next one.
    imaging::StreamedRead read(path);
    EXPECT_TRUE(ImagesEqual(picture, read.Take()));
}

}  // namespace
