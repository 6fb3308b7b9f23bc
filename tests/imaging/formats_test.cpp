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

#include <string>

using imaging::Image;
using testing_support::ImagesEqual;
using testing_support::PatternImage;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

std::string Path(const QString& path) { return QFile::encodeName(path).toStdString(); }

TEST(Formats, RegistryListsTheReadersInOrder)
{
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"wmf", "Metafiles"},        {"emf", "Enhanced Metafiles"}, {"ico", "Icons"},
        {"bmp", "Bitmaps"},          {"jpeg", "JPEG Image File"},   {"jpg", "JPEG Image File"},
        {"gif", "GIF Image"},        {"tif", "TIFF-Format"},        {"tga", "TGA-Format"},
        {"pcd", "PCD-Format"},       {"pcx", "PCX-Format"},         {"png", "Portable Network Graphics"}};
    const auto& registry = imaging::ImageFormatRegistry();
    ASSERT_EQ(registry.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(registry[i].extension, expected[i].first);
        EXPECT_EQ(registry[i].description, expected[i].second);
        EXPECT_EQ(registry[i].keepsAlpha, expected[i].first == "bmp");
    }
}

struct ExtensionCase {
    const char* path;
    const char* reads;   // registry extension found, or null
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
    EXPECT_EQ(imaging::FindImageWriter(c.path) != nullptr, c.writes) << c.path;
}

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
        imaging::ReadImageFile("/nowhere/picture.TIFF");
        FAIL() << "read";
    } catch (const imaging::Error& e) {
        EXPECT_STREQ(e.what(), "Unknown picture file extension (.TIFF)");
    }
    try {
        imaging::DecodeImage("noextension", {});
        FAIL() << "decoded";
    } catch (const imaging::Error& e) {
        EXPECT_STREQ(e.what(), "Unknown picture file extension (.)");
    }
}

TEST(Formats, EmptyMetafilesAreRefusedClearly)
{
    EXPECT_THROW(imaging::DecodeImage("a.wmf", {}), imaging::Error);
    EXPECT_THROW(imaging::DecodeImage("a.emf", {}), imaging::Error);
}

TEST(Formats, BitmapsKeepAlphaAndEverythingElseIsComposedOntoBlack)
{
    const Image source = testing_support::ImageFromRows({{0x80FF8040, 0x00FFFFFF, 0xFF102030}});
    const imaging::Bytes bmp = imaging::WriteBmp(source);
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
    EXPECT_TRUE(ImagesEqual(testing_support::ImageFromRows({{0xFF804020, 0xFF000000, 0xFF102030}}), composed));
}

TEST(Formats, SavingWritesByExtensionAndReadsBack)
{
    TempFolder folder;
    const Image image = PatternImage(9, 7);
    for (const char* name : {"a.bmp", "a.PNG", "a.tif", "a.tga", "a.pcx"}) {
        const std::string path = Path(folder.File(name));
        ASSERT_TRUE(imaging::SaveImageFile(image, path)) << name;
        EXPECT_TRUE(ImagesEqual(image, imaging::ReadImageFile(path))) << name;
    }
}

TEST(Formats, ExtensionsWithoutAWriterWriteNothing)
{
    TempFolder folder;
    WriteBytes(folder.File("keep.ico"), "icon bytes");
    for (const char* name : {"keep.ico", "new.tiff", "new.wmf", "new.emf", "new.pcd", "new", "new.txt"})
        EXPECT_FALSE(imaging::SaveImageFile(PatternImage(2, 2), Path(folder.File(name)))) << name;
    EXPECT_EQ(ReadBytes(folder.File("keep.ico")), QByteArray("icon bytes"));
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList({"keep.ico"}));
}

TEST(Formats, AFileThatCannotBeCreatedFailsAndLeavesNothingBehind)
{
    TempFolder folder;
    const std::string missing = Path(folder.File("missing/a.png"));
    try {
        imaging::SaveImageFile(PatternImage(2, 2), missing);
        FAIL() << "saved";
    } catch (const imaging::Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + missing + ". No such file or directory");
    }

    // A folder where the picture should go is left as it is, with no temporary file beside it.
    ASSERT_TRUE(QDir(folder.Path()).mkdir("a.bmp"));
    EXPECT_THROW(imaging::SaveImageFile(PatternImage(2, 2), Path(folder.File("a.bmp"))), imaging::Error);
    EXPECT_TRUE(QFileInfo(folder.File("a.bmp")).isDir());
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"a.bmp"}));
}

TEST(Formats, SavingReplacesAnExistingFileAndKeepsItsPermissions)
{
    TempFolder folder;
    const QString path = folder.File("a.bmp");
    WriteBytes(path, "old");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(imaging::SaveImageFile(PatternImage(3, 3), Path(path)));
    EXPECT_EQ(QFile::permissions(path) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);  // without the current-user bits
    EXPECT_TRUE(ImagesEqual(PatternImage(3, 3), imaging::ReadImageFile(Path(path))));
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList({"a.bmp"}));
}

TEST(Formats, ReadingAMissingFileOrAFolderFailsNamingIt)
{
    TempFolder folder;
    ASSERT_TRUE(QDir(folder.Path()).mkdir("dir.png"));
    for (const char* name : {"none.png", "dir.png"}) {
        const std::string path = Path(folder.File(name));
        try {
            imaging::ReadImageFile(path);
            FAIL() << name;
        } catch (const imaging::Error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

}  // namespace
