#include "common/error.h"
#include "common/text_file.h"
#include "support/qt_printers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

using common::Error;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

struct SplitCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

class SplitTextLinesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTextLinesTest, EndsLinesAtCrLfLfAndCrAndTextAtNul)
{
    EXPECT_EQ(common::SplitTextLines(GetParam().bytes), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTextLinesTest,
    ::testing::Values(
        SplitCase{"Empty", QByteArray(), {}},
        SplitCase{"NoLineEnd", "one", {"one"}},
        SplitCase{"CrLf", "one\r\ntwo\r\n", {"one", "two"}},
        SplitCase{"Lf", "one\ntwo", {"one", "two"}},
        SplitCase{"Cr", "one\rtwo\r", {"one", "two"}},
        SplitCase{"MixedEnds", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        SplitCase{"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
        SplitCase{"EmptyLinesKept", "\r\n\r\nx\n\n", {"", "", "x", ""}},
        SplitCase{"NulEndsText", QByteArray("a=1\nb=2\0c=3\n", 12), {"a=1", "b=2"}},
        SplitCase{"NulFirst", QByteArray("\0a\n", 3), {}},
        SplitCase{"ByteOrderMarkKept", "\xEF\xBB\xBFname=value", {QString(QChar(0xFEFF)) + "name=value"}},
        SplitCase{"Utf8Decoded", "Gr\xC3\xBC\xC3\x9F" "e", {QString::fromUtf8("Grüße")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextFile, JoinEndsEveryLineWithCrLf)
{
    EXPECT_EQ(common::JoinTextLines({"a", "", "b"}), QByteArray("a\r\n\r\nb\r\n"));
    EXPECT_EQ(common::JoinTextLines({}), QByteArray());
    EXPECT_EQ(common::JoinTextLines({QString::fromUtf8("Ä")}), QByteArray("\xC3\x84\r\n"));
}

TEST(TextFile, WriteThenReadGivesTheSameLines)
{
    TempFolder folder;
    const QStringList lines{"first", "", "\tTAB\tseparated\t", QString::fromUtf8("Übung")};
    common::WriteTextLines(folder.File("a.txt"), lines);
    EXPECT_EQ(common::ReadTextLines(folder.File("a.txt")), lines);
}

TEST(TextFile, WriteReplacesTheFileAndKeepsItsPermissions)
{
    TempFolder folder;
    const QString path = folder.File("users");
    WriteBytes(path, "old content that is longer than the new one\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

    common::WriteTextLines(path, {"new"});

    EXPECT_EQ(ReadBytes(path), QByteArray("new\r\n"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(TextFile, NewFilesCanBeMadePrivateWhileExistingOnesKeepTheirPermissions)
{
    TempFolder folder;
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    common::WriteFileAtomically(folder.File("new"), "secret", ownerOnly);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.File("new")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    WriteBytes(folder.File("old"), "x");
    ASSERT_EQ(::chmod(QFile::encodeName(folder.File("old")).constData(), 0644), 0);
    common::WriteFileAtomically(folder.File("old"), "y", ownerOnly);
    ASSERT_EQ(::stat(QFile::encodeName(folder.File("old")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(TextFile, ByteLinesKeepBytesThatAreNotText)
{
    const QByteArray bytes("caf\xE9\tpass\r\n\xFF\xFE\nlast", 18);
    const QList<QByteArray> lines = common::SplitByteLines(bytes);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QByteArray("caf\xE9\tpass"));
    EXPECT_EQ(lines[1], QByteArray("\xFF\xFE"));
    EXPECT_EQ(common::JoinByteLines(lines), QByteArray("caf\xE9\tpass\r\n\xFF\xFE\r\nlast\r\n"));
}

TEST(TextFile, WriteOfNoLinesGivesAnEmptyFile)
{
    TempFolder folder;
    WriteBytes(folder.File("x"), "something");
    common::WriteTextLines(folder.File("x"), {});
    EXPECT_EQ(QFile(folder.File("x")).size(), 0);
}

TEST(TextFile, WriteIntoAMissingFolderFailsAndCreatesNothing)
{
    TempFolder folder;
    const QString path = folder.File("missing/x.txt");
    try {
        common::WriteTextLines(path, {"a"});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.text().startsWith("Cannot create file " + path + ". ")) << e.text().toStdString();
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST(TextFile, WriteOverAFolderFailsAndLeavesItAlone)
{
    TempFolder folder;
    ASSERT_TRUE(QDir(folder.Path()).mkdir("sub"));
    WriteBytes(folder.File("sub/keep"), "kept");
    EXPECT_THROW(common::WriteTextLines(folder.File("sub"), {"a"}), Error);
    EXPECT_EQ(ReadBytes(folder.File("sub/keep")), QByteArray("kept"));
}

// Files that must be refused with a clear error rather than read, hung on or crashed on.
struct RefusedCase {
    const char* name;
    void (*make)(const QString& path);
};

class RefusedFileTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFileTest, ReadFailsWithTheFileNamed)
{
    TempFolder folder;
    const QString path = folder.File("input");
    GetParam().make(path);
    try {
        common::ReadTextLines(path);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.text().startsWith("Cannot open file " + path + ". ")) << e.text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFileTest,
    ::testing::Values(
        RefusedCase{"Missing", [](const QString&) {}},
        RefusedCase{"Folder", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }},
        RefusedCase{"Pipe", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }},
        RefusedCase{"Huge",
                    [](const QString& p) {
                        // Sparse: the size is over the limit without writing the bytes.
                        QFile file(p);
                        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                        ASSERT_TRUE(file.resize(common::kMaxTextFileBytes + 1));
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextFile, ReadHonoursASmallerLimit)
{
    TempFolder folder;
    WriteBytes(folder.File("x"), "0123456789");
    EXPECT_EQ(common::ReadFileBytes(folder.File("x"), 10), QByteArray("0123456789"));
    EXPECT_THROW(common::ReadFileBytes(folder.File("x"), 9), Error);
}

TEST(TextFile, ReadsAnAbsurdlyLongLine)
{
    TempFolder folder;
    const QByteArray line(8 * 1024 * 1024, 'x');
    WriteBytes(folder.File("long"), line + "\nshort");
    const QStringList lines = common::ReadTextLines(folder.File("long"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), line.size());
    EXPECT_EQ(lines[1], "short");
}

}  // namespace
