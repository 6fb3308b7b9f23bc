#include "imaging/formats.h"
#include "support/image_compare.h"
#include "support/qt_printers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

using testing_support::ImagesEqual;
using testing_support::PatternImage;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

struct Result {
    int status;
    QString stdErr;
};

Result RunBatch(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(PIXMEND_BATCH), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

std::string Path(const QString& path) { return QFile::encodeName(path).toStdString(); }

TEST(PixmendBatch, ConvertsByTheExtensionsOfInputAndOutput)
{
    TempFolder folder;
    const imaging::Image image = PatternImage(13, 8);
    ASSERT_TRUE(imaging::SaveImageFile(image, Path(folder.File("in.bmp"))));

    const Result result = RunBatch({folder.File("in.bmp"), folder.File("OUT.PNG")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.stdErr, "");
    EXPECT_TRUE(ImagesEqual(image, imaging::ReadImageFile(Path(folder.File("OUT.PNG")))));
}

struct FailureCase {
    const char* name;
    QStringList arguments;  // "IN" and "OUT" stand for the files of the test
    const char* message;    // expected within the one line on stderr
};

class PixmendBatchFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PixmendBatchFailureTest, ExitsWithOneAndOneLineAndLeavesTheOutputAlone)
{
    TempFolder folder;
    ASSERT_TRUE(imaging::SaveImageFile(PatternImage(4, 4), Path(folder.File("in.bmp"))));
    WriteBytes(folder.File("damaged.bmp"), "BM not really a bitmap");
    WriteBytes(folder.File("out.png"), "previous output");
    WriteBytes(folder.File("out.ico"), "previous icon");

    QStringList arguments;
    for (QString argument : GetParam().arguments) {
        argument.replace("IN:", folder.Path());
        arguments.append(argument);
    }
    const Result result = RunBatch(arguments);

    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.stdErr.endsWith(u'\n'));
    EXPECT_EQ(result.stdErr.count(u'\n'), 1) << result.stdErr.toStdString();
    EXPECT_TRUE(result.stdErr.contains(QString::fromUtf8(GetParam().message))) << result.stdErr.toStdString();
    EXPECT_EQ(ReadBytes(folder.File("out.png")), QByteArray("previous output"));
    EXPECT_EQ(ReadBytes(folder.File("out.ico")), QByteArray("previous icon"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PixmendBatchFailureTest,
    ::testing::Values(
        FailureCase{"NoArguments", {}, "usage: pixmend-batch INPUT OUTPUT"},
        FailureCase{"OneArgument", {"IN:in.bmp"}, "usage: pixmend-batch INPUT OUTPUT"},
        FailureCase{"OutputWithoutWriter", {"IN:in.bmp", "IN:out.ico"}, "No writer for the file extension (.ico)"},
        FailureCase{"UnknownInputExtension", {"IN:in.xyz", "IN:out.png"}, "Unknown picture file extension (.xyz)"},
        FailureCase{"MissingInput", {"IN:none.bmp", "IN:out.png"}, "Cannot open file"},
        FailureCase{"DamagedInput", {"IN:damaged.bmp", "IN:out.png"}, "Bitmap image is not valid"},
        FailureCase{"UnknownOperation", {"IN:in.bmp", "IN:out.png", "sparkle"}, "Unknown operation: sparkle"},
        FailureCase{"OutputFolderMissing", {"IN:in.bmp", "IN:missing/out.png"}, "Cannot create file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
