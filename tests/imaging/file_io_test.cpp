/*
 * Exercises the imaging file helpers: reading a whole file with an optional size cap, replacing a
 * file from a byte vector or from a callback that streams into a ByteSink, and mapping a file
 * read-only with pages that can be handed back. Each test works in its own TempFolder and checks
 * the resulting content. Several also list the folder, hidden entries included, to prove no
 * temporary file is left after a save, whether it succeeds or fails. Bad paths are expected to
 * raise imaging::Error, and mapping must report the same message as reading for the same path. The
 * permission cases switch to an unprivileged user in a child process, so that folder and file
 * modes really refuse writes.
 */
#include "imaging/error.h"
#include "imaging/file_io.h"
#include "support/memory_limit.h"
#include "support/save_cases.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <optional>

#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

// Converts a Qt path to the local file-system encoding, as the std::string the imaging functions
// take.
std::string Path(const QString& path) { return QFile::encodeName(path).toStdString(); }

TEST(FileIo, ReadsWholeFilesAndRefusesWhatIsNotOne)
{
    TempFolder folder;
    WriteBytes(folder.File("data"), QByteArray("\x00\x01\x02\xFF", 4));
    EXPECT_EQ(imaging::ReadWholeFile(Path(folder.File("data"))), (std::vector<std::uint8_t>{0, 1, 2, 255}));
    // The second argument caps the size read: four bytes against a cap of three must throw rather
    // than come back cut short.
    EXPECT_THROW(imaging::ReadWholeFile(Path(folder.File("data")), 3), imaging::Error);

    // A pipe would block a plain open and read; it is refused at once.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.File("pipe")).constData(), 0600), 0);
    EXPECT_THROW(imaging::ReadWholeFile(Path(folder.File("pipe"))), imaging::Error);
    // A folder and a path that does not exist are refused with imaging::Error, like the pipe.
    EXPECT_THROW(imaging::ReadWholeFile(Path(folder.Path())), imaging::Error);
    EXPECT_THROW(imaging::ReadWholeFile(Path(folder.File("none"))), imaging::Error);
}

TEST(FileIo, ReplacingGivesNewFilesTheUsualPermissions)
{
    TempFolder folder;
    // With a mask of 022 a new file made with 0666 comes out as 0644. The previous mask is put
    // back straight after the save, so later tests are unaffected.
    const mode_t mask = ::umask(022);
    imaging::ReplaceFile(Path(folder.File("new")), std::vector<std::uint8_t>{1, 2, 3});
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.File("new")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(info.st_size, 3);
}

// Byte i is i * step + i / 251, kept to 8 bits. The i / 251 term shifts the pattern every 251
// bytes, so it does not repeat every 256. For example, with step 3, byte 252 is 756 + 1 = 757,
// stored as 245. Each piece gets its own step, so a piece written out of order or twice would not
// compare equal.
std::vector<std::uint8_t> Numbered(std::size_t count, unsigned step)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = std::uint8_t(i * step + i / 251);
    return bytes;
}

// Copies the bytes into a QByteArray so they can be compared with what ReadBytes returns.
QByteArray AsQt(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

TEST(FileIo, StreamedContentArrivesWholeFromPiecesOfAnySize)
{
    TempFolder folder;
    const QString path = folder.File("streamed");
    WriteBytes(path, "old content");
    // Small pieces that are gathered, pieces large enough to go straight to the file, and one
    // larger than the gathering buffer, in an order that leaves something gathered before each.
    const std::size_t pieces[] = {1, 7, 70000, 3, 65535, 65536, 5, std::size_t(3) << 20, 2};
    std::vector<std::uint8_t> expected;
    imaging::ReplaceFile(Path(path), [&](imaging::ByteSink& sink) {
        // expected is rebuilt from empty inside the callback, so it holds exactly what this run of
        // the callback gave the sink.
        expected.clear();
        unsigned step = 3;
        for (std::size_t size : pieces) {
            // step++ gives every piece a different pattern.
            const auto piece = Numbered(size, step++);
            expected.insert(expected.end(), piece.begin(), piece.end());
            sink.Write(piece);
        }
    });
    EXPECT_EQ(ReadBytes(path), AsQt(expected));
    // Only the target may remain; any temporary file used for the save would show up here.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden), QStringList({"streamed"}));
}

TEST(FileIo, AStreamingWriterThatFailsLeavesTheFileAsItWas)
{
    TempFolder folder;
    const QString path = folder.File("kept");
    WriteBytes(path, "old content");
    try {
        imaging::ReplaceFile(Path(path), [](imaging::ByteSink& sink) {
            // Two MiB are written before the throw, so data has already left the sink when the
            // writer fails.
            sink.Write(Numbered(std::size_t(2) << 20, 5));
            throw imaging::Error("the encoder gave up");
        });
        // Reached only if ReplaceFile returned normally despite the callback's throw.
        FAIL() << "replaced";
    } catch (const imaging::Error& e) {
        // The callback's own error must come out unchanged, not replaced by another message.
        EXPECT_STREQ(e.what(), "the encoder gave up");
    }
    EXPECT_EQ(ReadBytes(path), QByteArray("old content"));
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden), QStringList({"kept"}));
}

TEST(FileIo, MappedFilesHoldTheFileAndFailLikeReadingIt)
{
    TempFolder folder;
    // Larger than the steps in which pages are given back, so that some are.
    const auto content = Numbered(std::size_t(9) << 20, 11);
    WriteBytes(folder.File("data"), AsQt(content));
    {
        imaging::MappedFile file(Path(folder.File("data")));
        const auto bytes = file.Bytes();
        ASSERT_EQ(bytes.size(), content.size());
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), content.begin()));
        // Pages given back are read from the file again when touched.
        imaging::ScopedFileRelease release(file);
        // The free function gives back the first 5 MiB through the file installed by release; the
        // member call then gives back the rest. Every byte must still read back equal.
        imaging::ReleaseFileBytesBefore(bytes.data() + (std::size_t(5) << 20));
        file.ReleaseBefore(bytes.data() + bytes.size());
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), content.begin()));
        // Pointers outside the file are ignored.
        const std::uint8_t elsewhere[1] = {};
        imaging::ReleaseFileBytesBefore(elsewhere);
    }
    imaging::ReleaseFileBytesBefore(content.data() + content.size());  // no file installed: nothing

    WriteBytes(folder.File("empty"), QByteArray());
    // An empty file maps to an empty span instead of failing.
    EXPECT_TRUE(imaging::MappedFile(Path(folder.File("empty"))).Bytes().empty());

    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.File("pipe")).constData(), 0600), 0);
    // For a pipe, a folder and a missing path, mapping must fail, and with exactly the message
    // that ReadWholeFile gives.
    for (const QString& name : {folder.File("pipe"), folder.Path(), folder.File("none")}) {
        std::string read, mapped;
        try {
            imaging::ReadWholeFile(Path(name));
        } catch (const imaging::Error& e) {
            read = e.what();
        }
        try {
            imaging::MappedFile file(Path(name));
        } catch (const imaging::Error& e) {
            mapped = e.what();
        }
        EXPECT_FALSE(mapped.empty()) << name.toStdString();
        EXPECT_EQ(mapped, read);
    }
    // A mapping cap of 100 bytes against the 9 MiB file throws, as the cap of ReadWholeFile does.
    EXPECT_THROW(imaging::MappedFile(Path(folder.File("data")), 100), imaging::Error);
}

// What a save made by another process came to: "saved", or the error's text.
std::string ReplaceInChildProcess(const std::string& path, const std::vector<std::uint8_t>& bytes, rlim_t sizeLimit)
{
    // The user switch, signal setting and file size limit happen in the child, so the test process
    // keeps its root rights and default limits; only the returned string comes back.
    return testing_support::InChildProcess([&]() -> std::string {
        // Permission bits refuse nothing to root, so the save runs as the unprivileged "nobody".
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            return "cannot become nobody";
        // Past the limit a write fails with EFBIG instead of ending the process.
        ::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits are both set to sizeLimit. RLIM_INFINITY leaves writes unbounded.
        const rlimit limit{sizeLimit, sizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        imaging::ReplaceFile(path, bytes);
        return "saved";
    });
}

// inode tells whether a save wrote into the old file (same inode) or renamed a new one over it
// (different inode). mode keeps the permission bits together with the setuid, setgid and sticky
// bits.
struct StatResult {
    ino_t inode = 0;
    mode_t mode = 0;
};

// Gives nullopt when stat fails, for example when there is no file.
std::optional<StatResult> StatOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return StatResult{info.st_ino, mode_t(info.st_mode & 07777)};
}

// A save where the folder does or does not let the saving user put a new file beside the old one.
struct FolderCase {
    const char* name;
    mode_t folderMode;  // the folder belongs to root
    mode_t fileMode;    // the old file belongs to root; 0: there is none
    // Bytes of new content written by the save.
    std::size_t newSize;
    // File size limit set for the child that saves.
    rlim_t sizeLimit;
    const char* reason;  // after "Cannot create file <path>. "; null: saved
    bool inPlace;        // saved into the old file rather than a new one renamed over it
};

TEST(FileIo, AFolderThatRefusesNewFilesGetsTheFileWrittenInPlace)
{
    // Only root can switch to a user that the folder's permission bits actually refuse.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to switch to a user whom the folder refuses";
    const QByteArray old(5000, 'o');
    // Example: in SizeLimitBelowTheNewContent, 12000 new bytes meet an 8192 byte limit, so the
    // save must fail with "File too large" and leave the old 5000 bytes. In the sticky 01777
    // folder, nobody may create files but not rename over root's file, so the save is expected in
    // place.
    const FolderCase cases[] = {
        {"FolderRefusesNewFiles", 0755, 0666, 100, RLIM_INFINITY, nullptr, true},
        {"FolderRefusesNewFilesLongerContent", 0755, 0666, 12000, RLIM_INFINITY, nullptr, true},
        {"StickyFolderRefusesReplacingAnotherUsersFile", 01777, 0666, 12000, RLIM_INFINITY, nullptr, true},
        {"AnotherUsersWritableFileInAnOpenFolder", 0777, 0666, 12000, RLIM_INFINITY, nullptr, true},
        {"FolderAllowsNewFilesButTheFileIsReadOnly", 0777, 0640, 12000, RLIM_INFINITY, "Permission denied", false},
        {"FileNotWritable", 0755, 0644, 100, RLIM_INFINITY, "Permission denied", false},
        {"NoFileToWriteInPlace", 0755, 0, 100, RLIM_INFINITY, "Permission denied", false},
        {"SizeLimitBelowTheNewContent", 0755, 0666, 12000, 8192, "File too large", false},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        // The temporary folder is opened to 0755 so that the unprivileged user can reach the box
        // folder inside it.
        ASSERT_EQ(::chmod(QFile::encodeName(temp.Path()).constData(), 0755), 0);
        const QString folder = temp.File("box");
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString file = folder + QStringLiteral("/picture.bmp");
        if (c.fileMode != 0) {
            WriteBytes(file, old);
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.fileMode), 0);
        }
        // The folder's mode is set last, once the old file exists inside it.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        // Taken after every chmod, so the inode and mode compared later belong to the file as the
        // save finds it.
        const std::optional<StatResult> before = StatOf(file);

        std::vector<std::uint8_t> bytes(c.newSize);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(i * 7 + 1);
        const std::string report = ReplaceInChildProcess(Path(file), bytes, c.sizeLimit);

        // Hidden entries are listed too, so a leftover temporary file fails the case.
        const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        if (!c.reason) {
            EXPECT_EQ(report, "saved");
            const QByteArray written(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
            EXPECT_EQ(ReadBytes(file), written);
            const std::optional<StatResult> after = StatOf(file);
            ASSERT_TRUE(after && before);
            // A successful save keeps the old file's mode whether it wrote in place or not.
            EXPECT_EQ(after->mode, c.fileMode);
            // The same inode means the bytes went into the old file; a new inode means a new file
            // was renamed over it.
            EXPECT_EQ(after->inode == before->inode, c.inPlace);
            EXPECT_EQ(left, QStringList({"picture.bmp"}));
            continue;
        }
        // The failure text is "Cannot create file ", the path, ". ", then the system's reason.
        EXPECT_EQ(report, "Cannot create file " + Path(file) + ". " + c.reason);
        if (c.fileMode != 0) {
            EXPECT_EQ(ReadBytes(file), old);
            EXPECT_EQ(left, QStringList({"picture.bmp"}));
        } else {
            // With no old file, a failed save must not even leave an empty one.
            EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
        }
    }
}

// The shared check is handed a save function that reports "saved" or the error's text, together
// with the bytes a successful save must leave.
TEST(FileIo, SavesKeepWhatTheFileIsAndSayWhyTheyFail)
{
    // The embedded zero and 0xFF bytes check that the content is written byte for byte.
    const std::vector<std::uint8_t> bytes{'n', 'e', 'w', 0, 0xFF};
    testing_support::ExpectSavesKeepWhatTheFileIs(
        [&](const std::string& path) {
            try {
                imaging::ReplaceFile(path, bytes);
                return std::string("saved");
            } catch (const imaging::Error& e) {
                return std::string(e.what());
            }
        },
        QByteArray("new\0\xFF", 5));
}

}  // namespace
