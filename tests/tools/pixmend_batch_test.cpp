/*
 * Runs the pixmend-batch program as a child process and checks it only from outside, by exit
 * status, output streams and the files it leaves. The tests cover conversion by file extension,
 * the help and version texts, failures that must exit with 1 after one stderr line without
 * touching the output, and chains of operations compared with the same imaging functions applied
 * in memory. Each test builds its inputs in a fresh TempFolder with PatternImage and
 * SaveImageFile. RunBatch, Ask or the fork-based RunBatchInChild then starts the program at
 * PIXMEND_BATCH and collects what it reported.
 */
#include "imaging/formats.h"
#include "imaging/operations/commands.h"
#include "imaging/operations/operations.h"
#include "imaging/resampling/resample.h"
#include "support/image_compare.h"
#include "support/qt_printers.h"
#include "support/save_cases.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <functional>
#include <map>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::ImagesEqual;
using testing_support::PatternImage;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

// Exit code of a normal exit, or -1 when the program ended by a signal, plus everything it wrote
// to stderr.
struct Result {
    int status;
    QString stdErr;
};

Result RunBatch(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(PIXMEND_BATCH), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    // exitStatus separates a crash from a real exit, so a crashed run can never pass as status 0
    // or 1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

// Encodes with the local file-name encoding, because the imaging functions take std::string paths.
std::string Path(const QString& path) { return QFile::encodeName(path).toStdString(); }

TEST(PixmendBatch, ConvertsByTheExtensionsOfInputAndOutput)
{
    TempFolder folder;
    const imaging::Image image = PatternImage(13, 8);
    ASSERT_TRUE(imaging::SaveImageFile(image, Path(folder.File("in.bmp"))));

    // The output's extension is upper case, so this run succeeds only if the tool picks the writer
    // without regard to letter case.
    const Result result = RunBatch({folder.File("in.bmp"), folder.File("OUT.PNG")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.stdErr, "");
    // ImagesEqual compares pixels, so converting the 13×8 pattern from BMP to PNG must lose
    // nothing.
    EXPECT_TRUE(ImagesEqual(image, imaging::ReadImageFile(Path(folder.File("OUT.PNG")))));
}

// --help and --version answer on stdout with status 0, whatever else follows them.
struct Answer {
    int status;
    QString stdOut;
    QString stdErr;
};

// Like RunBatch, but it keeps stdout as well, because the help and version tests check both
// streams.
Answer Ask(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(PIXMEND_BATCH), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Builds the QString from the view's pointer and length, so no terminating zero is needed, and
// reads the bytes as Latin-1.
QString Text(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

TEST(PixmendBatch, HelpListsEveryOperationFormatAndFilter)
{
    // The second argument list shows that --help still answers, and converts nothing, when a valid
    // input and output follow it.
    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"--help", "in.png", "out.png"}}) {
        const Answer answer = Ask(arguments);
        EXPECT_EQ(answer.status, 0);
        EXPECT_EQ(answer.stdErr, "");
        const QStringList lines = answer.stdOut.split(u'\n');
        EXPECT_TRUE(answer.stdOut.startsWith("usage: pixmend-batch INPUT OUTPUT [OPERATION]...\n")) << answer.stdOut.toStdString();
        for (const imaging::ImageCommand& command : imaging::ImageCommands()) {
            // A help line is two spaces and the name, plus "=" and the shown value for commands
            // that take one; e.g. flip, which takes no value, must appear as the line "  flip".
            const QString line = "  " + Text(command.name) + (command.value.empty() ? QString() : "=" + Text(command.value));
            EXPECT_TRUE(lines.contains(line)) << "no line \"" << line.toStdString() << "\" in\n" << answer.stdOut.toStdString();
        }
        // Formats and resamplers only need to appear somewhere in the text, not on lines of their
        // own.
        for (const imaging::ImageFormat& format : imaging::ImageFormatRegistry())
            EXPECT_TRUE(answer.stdOut.contains(QString::fromLatin1(format.extension))) << format.extension;
        for (const imaging::Resampler& resampler : imaging::Resamplers())
            EXPECT_TRUE(answer.stdOut.contains(Text(resampler.name))) << resampler.name;
    }
}

// The value each operation's help line shows is one the operation takes.
TEST(PixmendBatch, HelpShowsValuesTheOperationsTake)
{
    // Holds one valid argument for each operation that takes a value. A command added with a value
    // but missing here fails the ASSERT below, so the map must grow with ImageCommands.
    const std::map<std::string_view, const char*> examples = {
        {"brightness", "brightness=12"}, {"contrast", "contrast=-3"}, {"border", "border=1,2,3,4,00FF00"},
        {"resize", "resize=5x7,lanczos"}, {"crop", "crop=1,1,3,2"}};
    TempFolder folder;
    ASSERT_TRUE(imaging::SaveImageFile(PatternImage(9, 6), Path(folder.File("in.bmp"))));
    for (const imaging::ImageCommand& command : imaging::ImageCommands()) {
        if (command.value.empty())
            continue;
        const auto example = examples.find(command.name);
        ASSERT_NE(example, examples.end()) << "no example value for " << command.name;
        // Each example runs alone on the 9×6 picture, so its sizes must fit it; crop=1,1,3,2 asks
        // for a 3×2 area at (1,1).
        const Result result = RunBatch({folder.File("in.bmp"), folder.File("out.bmp"), example->second});
        EXPECT_EQ(result.status, 0) << example->second << ": " << result.stdErr.toStdString();
    }
}

TEST(PixmendBatch, VersionIsPrinted)
{
    const Answer answer = Ask({"--version"});
    EXPECT_EQ(answer.status, 0);
    // EDITORS_VERSION is joined to the literals at compile time, so the whole stdout must be
    // exactly the name, a space, the version and a newline.
    EXPECT_EQ(answer.stdOut, "pixmend-batch " EDITORS_VERSION "\n");
    EXPECT_EQ(answer.stdErr, "");
}

// One command line that must fail; name becomes the test's suffix through the name generator at
// the end of INSTANTIATE_TEST_SUITE_P.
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
    // Starts with the BMP signature "BM" but has no valid header after it, so the reader fails on
    // the content and not on the extension.
    WriteBytes(folder.File("damaged.bmp"), "BM not really a bitmap");
    // Pictures that fail only part-way, after the writer has begun taking their first rows: cut in
    // the middle of the pixels, or damaged after the last of them (the PNG end chunk's check sum).
    const imaging::Image tall = PatternImage(64, 3001);
    // A tall picture makes the header a small share of the file, so keeping 3/5 of the bytes, e.g.
    // 600 of 1000, cuts inside the pixel data.
    for (const char* name : {"tall.png", "tall.jpg"}) {
        ASSERT_TRUE(imaging::SaveImageFile(tall, Path(folder.File(name))));
        const QByteArray file = ReadBytes(folder.File(name));
        WriteBytes(folder.File(QString("cut-") + name), file.left(file.size() * 3 / 5));
        if (QString(name).endsWith(".png")) {
            QByteArray damaged = file;
            // A PNG ends with the IEND chunk's CRC, which follows all pixel data; XOR with 0x55
            // always changes the last byte, so only that final check fails.
            damaged[damaged.size() - 1] = char(damaged[damaged.size() - 1] ^ 0x55);
            WriteBytes(folder.File("damaged-end.png"), damaged);
        }
    }
    // Both outputs that rows name already exist with known content. Every failing row must leave
    // them byte for byte as they were, including OutputWithoutWriter, which names out.ico.
    WriteBytes(folder.File("out.png"), "previous output");
    WriteBytes(folder.File("out.ico"), "previous icon");

    QStringList arguments;
    // Each "IN:" is replaced by the folder's path, so IN:in.bmp names the input made above;
    // operations contain no "IN:" and pass unchanged.
    for (QString argument : GetParam().arguments) {
        argument.replace("IN:", folder.Path());
        arguments.append(argument);
    }
    const Result result = RunBatch(arguments);

    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.stdErr.endsWith(u'\n'));
    // With the check above, this means exactly one newline, at the end: the error is a single
    // line.
    EXPECT_EQ(result.stdErr.count(u'\n'), 1) << result.stdErr.toStdString();
    EXPECT_TRUE(result.stdErr.contains(QString::fromUtf8(GetParam().message))) << result.stdErr.toStdString();
    EXPECT_EQ(ReadBytes(folder.File("out.png")), QByteArray("previous output"));
    EXPECT_EQ(ReadBytes(folder.File("out.ico")), QByteArray("previous icon"));
}

// A message that carries the program prefix and the newline must be the line's whole tail. The PNG
// and JPEG rows show that a reader failing part-way is still reported when blur, invert or a
// resize follows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixmendBatchFailureTest,
    ::testing::Values(
        FailureCase{"NoArguments", {}, "usage: pixmend-batch INPUT OUTPUT"},
        FailureCase{"OneArgument", {"IN:in.bmp"}, "usage: pixmend-batch INPUT OUTPUT"},
        FailureCase{"OutputWithoutWriter", {"IN:in.bmp", "IN:out.ico"}, "No writer for the file extension (.ico)"},
        FailureCase{"UnknownInputExtension", {"IN:in.xyz", "IN:out.png"}, "Unknown picture file extension (.xyz)"},
        FailureCase{"MissingInput", {"IN:none.bmp", "IN:out.png"}, "Cannot open file"},
        FailureCase{"DamagedInput", {"IN:damaged.bmp", "IN:out.png"}, "Bitmap image is not valid"},
        FailureCase{"PngCutInItsPixels", {"IN:cut-tall.png", "IN:out.png"}, "pixmend-batch: PNG: Unexpected end of file\n"},
        FailureCase{"PngCutInItsPixelsThenBlurred", {"IN:cut-tall.png", "IN:out.png", "blur"},
                    "pixmend-batch: PNG: Unexpected end of file\n"},
        FailureCase{"PngDamagedAfterItsPixels", {"IN:damaged-end.png", "IN:out.png", "invert"},
                    "pixmend-batch: PNG: IEND: CRC error\n"},
        FailureCase{"JpegCutInItsPixelsThenInverted", {"IN:cut-tall.jpg", "IN:out.png", "invert"},
                    "pixmend-batch: JPEG: Premature end of JPEG file\n"},
        FailureCase{"JpegCutInItsPixelsThenResized", {"IN:cut-tall.jpg", "IN:out.png", "resize=30x1000,lanczos"},
                    "pixmend-batch: JPEG: Premature end of JPEG file\n"},
        FailureCase{"UnknownOperation", {"IN:in.bmp", "IN:out.png", "sparkle"}, "Unknown operation: sparkle"},
        FailureCase{"OutputFolderMissing", {"IN:in.bmp", "IN:missing/out.png"}, "Cannot create file"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each operation, run by the tool on a file, gives what the same function gives in memory.
struct OperationCase {
    const char* name;
    QStringList operations;
    // Applied to the in-memory copy of the input; the tool's output must then match it pixel for
    // pixel.
    std::function<void(imaging::Image&)> expected;
};

class PixmendBatchOperationTest : public ::testing::TestWithParam<OperationCase> {};

TEST_P(PixmendBatchOperationTest, AppliesTheOperationsInOrder)
{
    TempFolder folder;
    // 23×17 is not square, so a quarter rotation changes the size and a wrong turn cannot match.
    imaging::Image image = PatternImage(23, 17);
    ASSERT_TRUE(imaging::SaveImageFile(image, Path(folder.File("in.bmp"))));
    const Result result = RunBatch(QStringList{folder.File("in.bmp"), folder.File("out.bmp")} + GetParam().operations);
    ASSERT_EQ(result.status, 0) << result.stdErr.toStdString();
    GetParam().expected(image);
    EXPECT_TRUE(ImagesEqual(image, imaging::ReadImageFile(Path(folder.File("out.bmp")))));
}

// Operation names map to functions as the expected lambdas show. The nine convolution names are
// Convolve3x3 tags 1 to 9 in listed order. A border without colour is 0xFF000000, and FF8000
// becomes 0xFFFF8000. Resize defaults to Linear. Crop's width and height become right and bottom
// edges: crop=-5,3,20,100 gives left -5, top 3, right -5+20=15, bottom 3+100=103.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixmendBatchOperationTest,
    ::testing::Values(
        OperationCase{"None", {}, [](imaging::Image&) {}},
        OperationCase{"FlipMirrorRotate", {"flip", "mirror", "rotate"},
                      [](imaging::Image& i) { imaging::Flip(i); imaging::Mirror(i); imaging::RotateQuarterClockwise(i); }},
        OperationCase{"RotateThenBlur", {"rotate", "blur"},
                      [](imaging::Image& i) { imaging::RotateQuarterClockwise(i); imaging::Convolve3x3(i, 1); }},
        OperationCase{"BlurThenRotateTwice", {"blur", "rotate", "rotate"},
                      [](imaging::Image& i) { imaging::Convolve3x3(i, 1); imaging::RotateQuarterClockwise(i); imaging::RotateQuarterClockwise(i); }},
        OperationCase{"InvertThenFlip", {"invert", "flip"}, [](imaging::Image& i) { imaging::Invert(i); imaging::Flip(i); }},
        OperationCase{"RotateThenMirror", {"rotate", "mirror"},
                      [](imaging::Image& i) { imaging::RotateQuarterClockwise(i); imaging::Mirror(i); }},
        OperationCase{"InvertGrayscale", {"invert", "grayscale"}, [](imaging::Image& i) { imaging::Invert(i); imaging::Grayscale(i); }},
        OperationCase{"Convolutions", {"blur", "gaussian-blur", "soften", "sharpen", "enhance", "edge-enhance", "emboss",
                                       "find-edges-down", "find-edges-up"},
                      [](imaging::Image& i) { for (int tag = 1; tag <= 9; ++tag) imaging::Convolve3x3(i, tag); }},
        OperationCase{"BrightnessContrast", {"brightness=-40", "contrast=255"},
                      [](imaging::Image& i) { imaging::AdjustBrightness(i, -40); imaging::AdjustContrast(i, 255); }},
        OperationCase{"BorderBlackByDefault", {"border=1,2,3,100"},
                      [](imaging::Image& i) { i = imaging::AddBorders(i, 1, 2, 3, 100, 0xFF000000); }},
        OperationCase{"BorderColourRedFirst", {"border=5,5,5,5,FF8000"},
                      [](imaging::Image& i) { i = imaging::AddBorders(i, 5, 5, 5, 5, 0xFFFF8000); }},
        OperationCase{"ResizeLinearByDefault", {"resize=40x9"},
                      [](imaging::Image& i) { i = imaging::Resize(i, 40, 9, imaging::StretchFilter::Linear); }},
        OperationCase{"ResizeLanczos", {"resize=7x30,lanczos"},
                      [](imaging::Image& i) { i = imaging::Resize(i, 7, 30, imaging::StretchFilter::Lanczos); }},
        OperationCase{"CropLimitedToThePicture", {"crop=-5,3,20,100"},
                      [](imaging::Image& i) { i = imaging::Crop(i, imaging::SelectionRect{-5, 3, 15, 103}); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the tool in this (child) process's identity with plain system calls: "saved" when it exits
// with 0, else its one line on stderr without the program's name.
std::string RunBatchInChild(const std::string& input, const std::string& output)
{
    // The pipe will carry only the child's stderr; its stdout stays the test's own.
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    // In the child, stderr becomes the pipe's write end and exec replaces the process. 127 marks
    // an exec that failed, and _exit skips the copied test process's exit handlers.
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(channel[1], 2);
        ::close(channel[0]);
        ::execl(PIXMEND_BATCH, PIXMEND_BATCH, input.c_str(), output.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(channel[1]);
    std::string line;
    char buffer[1024];
    // Reads until end of file, which comes only once every write end is closed: the parent's just
    // above, the child's when it exits.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        line.append(buffer, std::size_t(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A zero exit with text on stderr is reported apart, so a save that succeeds but complains
    // does not pass as plain "saved".
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return line.empty() ? "saved" : "saved, but said: " + line;
    const std::string prefix = "pixmend-batch: ";
    // Only a single well-formed line is cut down to its message; e.g. "pixmend-batch: Cannot
    // create file x\n" gives "Cannot create file x".
    if (line.starts_with(prefix) && line.ends_with('\n'))
        return line.substr(prefix.size(), line.size() - prefix.size() - 1);
    // Anything else comes back with the raw wait status, so an unexpected ending shows how the
    // program ended.
    return "status " + std::to_string(status) + ": " + line;
}

TEST(PixmendBatch, SavesKeepWhatTheFileIsAndSayWhyTheyFail)
{
    TempFolder folder;
    ASSERT_TRUE(imaging::SaveImageFile(PatternImage(6, 5), Path(folder.File("in.bmp"))));
    // Readable by the ordinary user the rows run as.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.Path()).constData(), 0755), 0);
    // 0644 lets other users read the input; the folder also needs the execute bit, given by 0755,
    // for the file to be reached through it.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.File("in.bmp")).constData(), 0644), 0);
    const std::string input = Path(folder.File("in.bmp"));
    // The lambda turns each path the shared save cases choose into one run of the tool from
    // in.bmp, and returns RunBatchInChild's text for them to check.
    testing_support::ExpectSavesKeepWhatTheFileIs(
        [&](const std::string& path) { return RunBatchInChild(input, path); }, ReadBytes(folder.File("in.bmp")), ".bmp");
}

TEST(PixmendBatch, ABadOperationIsNamedAndNothingIsWritten)
{
    TempFolder folder;
    ASSERT_TRUE(imaging::SaveImageFile(PatternImage(8, 8), Path(folder.File("in.bmp"))));
    // Each bad operation follows a valid invert, so nothing may be written even after an earlier
    // step has succeeded. crop=8,8,4,4 starts at the far corner of the 8×8 picture and leaves no
    // pixel. crop=0,0,0,5 has width 0. flip=1, mirror=x, rotate=90 and blur=2 give a value to
    // operations that take none.
    for (const char* operation : {"brightness=256", "brightness=", "contrast=abc", "border=0,1,1,1", "border=1,1,1",
                                  "border=1,1,1,1,GG0000", "resize=0x10", "resize=10x10000", "resize=10x10,cubic",
                                  "resize=10", "crop=8,8,4,4", "crop=0,0,0,5", "flip=1", "mirror=x", "rotate=90", "blur=2"}) {
        const Result result = RunBatch({folder.File("in.bmp"), folder.File("out.png"), "invert", operation});
        EXPECT_EQ(result.status, 1) << operation;
        // The message must quote the operation as given, so the user learns which of several
        // arguments was wrong.
        EXPECT_TRUE(result.stdErr.contains(QString::fromLatin1(operation))) << result.stdErr.toStdString();
        // out.png did not exist before the run and must still not exist after it.
        EXPECT_FALSE(QFile::exists(folder.File("out.png"))) << operation;
    }
}

}  // namespace
