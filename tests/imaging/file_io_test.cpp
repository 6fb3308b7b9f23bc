#include "imaging/error.h"
#include "imaging/file_io.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

std::string Path(const QString& path) { return QFile::encodeName(path).toStdString(); }

TEST(FileIo, ReadsWholeFilesAndRefusesWhatIsNotOne)
{
    TempFolder folder;
    WriteBytes(folder.File("data"), QByteArray("\x00\x01\x02\xFF", 4));
    EXPECT_EQ(imaging::ReadWholeFile(Path(folder.File("data"))), (std::vector<std::uint8_t>{0, 1, 2, 255}));
    EXPECT_THROW(imaging::ReadWholeFile(Path(folder.File("data")), 3), imaging::Error);

    // A pipe would block a plain open and read; it is refused at once.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.File("pipe")).constData(), 0600), 0);
    EXPECT_THROW(imaging::ReadWholeFile(Path(folder.File("pipe"))), imaging::Error);
    EXPECT_THROW(imaging::ReadWholeFile(Path(folder.Path())), imaging::Error);
    EXPECT_THROW(imaging::ReadWholeFile(Path(folder.File("none"))), imaging::Error);
}

TEST(FileIo, ReplacingGivesNewFilesTheUsualPermissions)
{
    TempFolder folder;
    const mode_t mask = ::umask(022);
    imaging::ReplaceFile(Path(folder.File("new")), std::vector<std::uint8_t>{1, 2, 3});
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.File("new")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(info.st_size, 3);
}

}  // namespace
