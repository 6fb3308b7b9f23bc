/*
 * Exercises the picture format registry and the reading and saving paths built on it. It checks
 * the order and flags of the registered readers and the lookup of reader and writer by a path's
 * extension, with letter case ignored. Decoding must keep alpha only for bitmaps and compose other
 * formats onto black. Saved files are pinned to exact sizes and a 64-bit hash, and compared with
 * each writer's in-memory result. The failure tests check that errors name the extension or path,
 * that a streaming writer passes on its sink's error, and that unsupported or failed saves leave
 * the folder as it was.
 */
#include "imaging/codecs/codecs.h"
#include "imaging/error.h"
#include "imaging/formats.h"
#include "support/image_compare.h"
#include "support/qt_printers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>

#include <algorithm>
#include <string>

using imaging::Image;
using testing_support::ImagesEqual;
using testing_support::PatternImage;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

// Converts a Qt path to the local file-system encoding, as the std::string the imaging functions
// take.
std::string Path(const QString& path) { return QFile::encodeName(path).toStdString(); }

TEST(Formats, RegistryListsTheReadersInOrder)
{
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"wmf", "Metafiles"},        {"emf", "Enhanced Metafiles"}, {"ico", "Icons"},
        {"bmp", "Bitmaps"},          {"jpeg", "JPEG Image File"},   {"jpg", "JPEG Image File"},
        {"gif", "GIF Image"},        {"tif", "TIFF-Format"},        {"tga", "TGA-Format"},
        {"pcd", "PCD-Format"},       {"pcx", "PCX-Format"},         {"png", "Portable Network Graphics"}};
    // The registry is indexed in order, so its position, not only its contents, is checked against
    // expected.
    const auto& registry = imaging::ImageFormatRegistry();
    ASSERT_EQ(registry.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(registry[i].extension, expected[i].first);
        EXPECT_EQ(registry[i].description, expected[i].second);
        // Only the bitmap reader keeps alpha.
        EXPECT_EQ(registry[i].keepsAlpha, expected[i].first == "bmp");
        // These readers claim to give fully opaque pixels; the next test checks that claim against
        // real files.
        const std::string opaque[] = {"jpeg", "jpg", "tif", "tga", "pcd", "pcx"};
        EXPECT_EQ(registry[i].readsOpaque, std::find(std::begin(opaque), std::end(opaque), expected[i].first) !=
                                               std::end(opaque))
            << expected[i].first;
    }
}

// The formats whose pictures are not composed onto black must never give a pixel that is not
// opaque, whatever their files hold (a TGA's or a TIFF's fourth sample included).
TEST(Formats, ReadersSaidToGiveOpaquePixelsDoSo)
{
    // Each pair is a test data folder and the extension of the files inside it. The TIFF and JPEG
    // folders are named differently from their files' extension.
    const std::pair<const char*, const char*> folders[] = {{"jpeg", "jpg"}, {"tiff", "tif"}, {"tga", "tga"}, {"pcx", "pcx"}};
    int read = 0;
    for (const auto& [folder, extension] : folders) {
        const QDir dir(QString(TEST_DATA_DIR) + "/" + folder);
        for (const QString& name : dir.entryList({QString("*.") + extension}, QDir::Files)) {
            const std::string path = Path(dir.filePath(name));
            // The reader is chosen from the path's extension alone, as a caller would choose it.
            const imaging::ImageFormat* format = imaging::FindImageFormat(path);
            ASSERT_NE(format, nullptr) << path;
            ASSERT_TRUE(format->readsOpaque) << path;
            const QByteArray bytes = ReadBytes(dir.filePath(name));
            Image image;
            try {
                image = format->read(imaging::ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                       std::size_t(bytes.size())));
            } catch (const imaging::Error&) {
                continue;  // fixtures of damage
            }
            ++read;
            // Every pixel's alpha must be 255, whatever the file stored.
            for (imaging::Pixel p : image.Pixels())
                ASSERT_EQ(imaging::Alpha(p), 255u) << path;
        }
    }
    // More than 20 files must decode, so the test cannot pass by skipping every fixture as
    // damaged.
    EXPECT_GT(read, 20);
}

struct ExtensionCase {
    const char* path;
    const char* reads;   // registry extension found, or null
    // Whether FindImageWriter finds a writer for the path.
    bool writes;
};

class ExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionTest, LetterCaseIsIgnoredAndOnlyKnownExtensionsAreTaken)
{
    const ExtensionCase& c = GetParam();
    const imaging::ImageFormat* format = imaging::FindImageFormat(c.path);
    if (c.reads) {
        ASSERT_NE(format, nullptr) << c.path;
        EXPECT_STREQ(format->extension, c.reads);
    } else {
        EXPECT_EQ(format, nullptr) << c.path;
    }
    // Reading and writing are looked up separately: ico, wmf, emf and pcd have a reader but no
    // writer.
    EXPECT_EQ(imaging::FindImageWriter(c.path) != nullptr, c.writes) << c.path;
}

// Only the last dot of the last path component counts, so "x.png.txt" and "dir.png/file" find
// nothing, while ".png" counts as png. "x.tiff" finds nothing because only "tif" is registered.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtensionTest,
    ::testing::Values(ExtensionCase{"/a/photo.jpg", "jpg", true}, ExtensionCase{"/a/PHOTO.JPG", "jpg", true},
                      ExtensionCase{"x.Jpeg", "jpeg", true}, ExtensionCase{"x.bmp", "bmp", true},
                      ExtensionCase{"x.PNG", "png", true}, ExtensionCase{"x.gif", "gif", true},
                      ExtensionCase{"x.tif", "tif", true}, ExtensionCase{"x.TGA", "tga", true},
                      ExtensionCase{"x.pcx", "pcx", true}, ExtensionCase{"x.ico", "ico", false},
                      ExtensionCase{"x.wmf", "wmf", false}, ExtensionCase{"x.EMF", "emf", false},
                      ExtensionCase{"x.pcd", "pcd", false}, ExtensionCase{"x.tiff", nullptr, false},
                      ExtensionCase{"x.TIFF", nullptr, false}, ExtensionCase{"x", nullptr, false},
                      ExtensionCase{"dir.png/file", nullptr, false}, ExtensionCase{"x.png.txt", nullptr, false},
                      ExtensionCase{".png", "png", true}));

TEST(Formats, UnknownExtensionNamesItAsWritten)
{
    try {
        // The message quotes the extension in the letter case it was written, "TIFF" here.
        imaging::ReadImageFile("/nowhere/picture.TIFF");
        FAIL() << "read";
    } catch (const imaging::Error& e) {
        EXPECT_STREQ(e.what(), "Unknown picture file extension (.TIFF)");
    }
    try {
        // A name with no dot reports nothing between the dot and the closing bracket.
        imaging::DecodeImage("noextension", {});
        FAIL() << "decoded";
    } catch (const imaging::Error& e) {
        EXPECT_STREQ(e.what(), "Unknown picture file extension (.)");
    }
}

TEST(Formats, EmptyMetafilesAreRefusedClearly)
{
    // Empty metafile bytes are refused with imaging::Error.
    EXPECT_THROW(imaging::DecodeImage("a.wmf", {}), imaging::Error);
    EXPECT_THROW(imaging::DecodeImage("a.emf", {}), imaging::Error);
}

TEST(Formats, BitmapsKeepAlphaAndEverythingElseIsComposedOntoBlack)
{
    // Pixels are ARGB: the first has alpha 0x80, the second is fully transparent white, and the
    // third is opaque.
    const Image source = testing_support::ImageFromRows({{0x80FF8040, 0x00FFFFFF, 0xFF102030}});
    const imaging::Bytes bmp = imaging::WriteBmp(source);
    // A bitmap round trip keeps every pixel, alpha included, even with the upper-case extension.
    EXPECT_TRUE(ImagesEqual(source, imaging::DecodeImage("a.BMP", bmp)));

    // The same pixels in a PNG with an alpha channel (written here by Qt) come out composed onto black.
    QImage qt(3, 1, QImage::Format_ARGB32);
    for (int x = 0; x < 3; ++x)
        qt.setPixel(x, 0, source.At(x, 0));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(qt.save(&buffer, "PNG"));
    const QByteArray& png = buffer.data();
    const Image composed =
        imaging::DecodeImage("a.png", imaging::ByteSpan(reinterpret_cast<const std::uint8_t*>(png.constData()), png.size()));
    // Composing onto black scales each channel by alpha / 255. For 0x80FF8040 that gives
    // 0xFF*128/255 = 0x80, 0x80*128/255 = 0x40 and 0x40*128/255 = 0x20, all made opaque. The
    // transparent pixel becomes opaque black.
    EXPECT_TRUE(ImagesEqual(testing_support::ImageFromRows({{0xFF804020, 0xFF000000, 0xFF102030}}), composed));
}

TEST(Formats, SavingWritesByExtensionAndReadsBack)
{
    TempFolder folder;
    const Image image = PatternImage(9, 7);
    // The upper-case "PNG" checks that saving, like reading, ignores letter case.
    for (const char* name : {"a.bmp", "a.PNG", "a.tif", "a.tga", "a.pcx"}) {
        const std::string path = Path(folder.File(name));
        ASSERT_TRUE(imaging::SaveImageFile(image, path)) << name;
        EXPECT_TRUE(ImagesEqual(image, imaging::ReadImageFile(path))) << name;
    }
}

// A picture with every channel varying, alpha included, at a size whose rows fill no whole number
// of words.
Image VaryingPicture(int width, int height)
{
    // Each channel is a different function of x and y, kept to 8 bits, so a swapped channel or a
    // shifted row changes the file.
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.At(x, y) = imaging::MakePixel(unsigned(x * 7 + y * 3) & 255, unsigned(x * y + 5) & 255,
                                                unsigned((x * 13) ^ (y * 29)) & 255, unsigned(x + y * 11) & 255);
    return image;
}

std::uint64_t Fnv1a(const QByteArray& bytes)
{
    // Each byte is folded in by xor and then a multiply, wrapping at 64 bits, starting from a
    // fixed seed.
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (char c : bytes)
        hash = (hash ^ std::uint8_t(c)) * 0x100000001b3u;
    return hash;
}

struct SavedFileCase {
    int width;
    int height;
    const char* extension;
    // Exact length of the whole saved file in bytes.
    qint64 size;
    std::uint64_t fnv1a;  // of the whole file
};

class SavedFileTest : public ::testing::TestWithParam<SavedFileCase> {};

// Saved files are exactly the files these writers have always made (sizes and digests taken from
// files written before the writers streamed into the file), and the same bytes as the writer's
// result in memory. The large picture takes several bands of rows in every writer.
TEST_P(SavedFileTest, KeepsItsBytes)
{
    const SavedFileCase& c = GetParam();
    // The size is taken from the case, so the small and the large picture run through the same
    // checks.
    const Image picture = VaryingPicture(c.width, c.height);
    TempFolder folder;
    const QString path = folder.File(QString("saved.") + c.extension);
    ASSERT_TRUE(imaging::SaveImageFile(picture, Path(path)));
    const QByteArray saved = ReadBytes(path);
    EXPECT_EQ(saved.size(), c.size);
    EXPECT_EQ(Fnv1a(saved), c.fnv1a);
    // The writer found by extension also returns the whole file in memory; it must match what was
    // streamed to disk byte for byte.
    const imaging::Bytes inMemory = imaging::FindImageWriter(Path(path))(picture);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(inMemory.data()), qsizetype(inMemory.size())), saved);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SavedFileTest,
    ::testing::Values(SavedFileCase{61, 37, "bmp", 9082, 0xc8e735dc1bb70a92u},
                      SavedFileCase{61, 37, "tif", 6977, 0x795b1804c16b1aaeu},
                      SavedFileCase{61, 37, "tga", 6789, 0x18c6d38af0f0c48cu},
                      SavedFileCase{61, 37, "jpg", 2702, 0x9429fbafe9d46318u},
                      SavedFileCase{61, 37, "png", 4388, 0x3bffbf7a7292e732u},
                      SavedFileCase{61, 37, "gif", 2731, 0x8e84df92d40c1351u},
                      SavedFileCase{61, 37, "pcx", 8356, 0x5b646ce903df1df6u},
                      SavedFileCase{301, 1000, "bmp", 1204054, 0x15fea7a7184eb04au},
                      SavedFileCase{301, 1000, "tif", 903206, 0xa3c04a675481d81bu},
                      SavedFileCase{301, 1000, "tga", 903018, 0x8f5eb08de791149cu},
                      SavedFileCase{301, 1000, "jpg", 250760, 0xca2c970ad00cbb46u},
                      SavedFileCase{301, 1000, "png", 623743, 0x4ddcdbc92cf04c5eu},
                      SavedFileCase{301, 1000, "gif", 225871, 0xda322a86f517aa86u},
                      SavedFileCase{301, 1000, "pcx", 1126766, 0xd55cabf5800ba66cu}),
    [](const ::testing::TestParamInfo<SavedFileCase>& info) {
        // Gives names such as "bmp_61" and "bmp_301", so each case can be picked out.
        return std::string(info.param.extension) + "_" + std::to_string(info.param.width);
    });

// A writer that fails half way (here the sink it writes into refuses) leaves no file at all.
TEST(Formats, AStreamingWriterThatFailsPassesItsErrorOn)
{
    // room counts down with each write; a write larger than what is left throws instead of taking
    // part of it.
    struct RefusingSink : imaging::ByteSink {
        std::size_t room;
        explicit RefusingSink(std::size_t bytes) : room(bytes) {}
        void Write(std::span<const std::uint8_t> bytes) override
        {
            if (bytes.size() > room)
                throw imaging::Error("the sink is full");
            room -= bytes.size();
        }
    };
    const Image picture = VaryingPicture(301, 1000);
    // These are the streaming overloads, which write into a ByteSink instead of returning bytes.
    const std::pair<const char*, imaging::StreamingWriter> writers[] = {
        {"bmp", imaging::WriteBmp}, {"jpeg", imaging::WriteJpeg}, {"png", imaging::WritePng},
        {"tiff", imaging::WriteTiff}, {"tga", imaging::WriteTga}};
    for (const auto& [name, write] : writers) {
        // A room of 0 fails on the first write, 1000 early on and 100000 part way; every listed
        // writer makes more than 100000 bytes for this picture.
        for (std::size_t room : {std::size_t(0), std::size_t(1000), std::size_t(100000)}) {
            RefusingSink sink(room);
            try {
                write(picture, sink);
                // ADD_FAILURE lets the loops go on to the other writers and rooms.
                ADD_FAILURE() << name << " wrote into a full sink";
            } catch (const imaging::Error& e) {
                // The sink's own message must reach the caller unchanged.
                EXPECT_STREQ(e.what(), "the sink is full") << name << ", room " << room;
            }
        }
    }
}

TEST(Formats, ExtensionsWithoutAWriterWriteNothing)
{
    TempFolder folder;
    WriteBytes(folder.File("keep.ico"), "icon bytes");
    // SaveImageFile returns false when there is no writer for the extension, whether or not a file
    // of that name exists.
    for (const char* name : {"keep.ico", "new.tiff", "new.wmf", "new.emf", "new.pcd", "new", "new.txt"})
        EXPECT_FALSE(imaging::SaveImageFile(PatternImage(2, 2), Path(folder.File(name)))) << name;
    // The existing icon keeps its bytes, and no other file is created.
    EXPECT_EQ(ReadBytes(folder.File("keep.ico")), QByteArray("icon bytes"));
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList({"keep.ico"}));
}

TEST(Formats, AFileThatCannotBeCreatedFailsAndLeavesNothingBehind)
{
    TempFolder folder;
    // The parent folder does not exist, so the file cannot be created.
    const std::string missing = Path(folder.File("missing/a.png"));
    try {
        imaging::SaveImageFile(PatternImage(2, 2), missing);
        FAIL() << "saved";
    } catch (const imaging::Error& e) {
        // The message names the full path, followed by the system's reason.
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + missing + ". No such file or directory");
    }

    // A folder where the picture should go is left as it is, with no temporary file beside it.
    ASSERT_TRUE(QDir(folder.Path()).mkdir("a.bmp"));
    EXPECT_THROW(imaging::SaveImageFile(PatternImage(2, 2), Path(folder.File("a.bmp"))), imaging::Error);
    EXPECT_TRUE(QFileInfo(folder.File("a.bmp")).isDir());
    // The folder listing holds only the folder itself; no temporary file was left beside it.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"a.bmp"}));
}

TEST(Formats, SavingReplacesAnExistingFileAndKeepsItsPermissions)
{
    TempFolder folder;
    const QString path = folder.File("a.bmp");
    WriteBytes(path, "old");
    // The old file is readable and writable by its owner and readable by its group.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(imaging::SaveImageFile(PatternImage(3, 3), Path(path)));
    EXPECT_EQ(QFile::permissions(path) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);  // without the current-user bits
    // The replaced file reads back as the new picture.
    EXPECT_TRUE(ImagesEqual(PatternImage(3, 3), imaging::ReadImageFile(Path(path))));
    // No temporary file remains next to the replaced one.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList({"a.bmp"}));
}

TEST(Formats, ReadingAMissingFileOrAFolderFailsNamingIt)
{
    TempFolder folder;
    ASSERT_TRUE(QDir(folder.Path()).mkdir("dir.png"));
    // A missing file and a folder with a picture extension must both fail.
    for (const char* name : {"none.png", "dir.png"}) {
        const std::string path = Path(folder.File(name));
        try {
            imaging::ReadImageFile(path);
            FAIL() << name;
        } catch (const imaging::Error& e) {
            // The error text must contain the path it was given.
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

}  // namespace
