#include "common/error.h"
#include "support/qt_printers.h"
#include "support/test_files.h"
#include "users/users_file.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

struct FieldCase {
    QString line;
    int index;
    QString field;
};

TEST(UsersFile, ExtractFieldCountsFromOneAndIsEmptyPastTheLastField)
{
    for (const FieldCase& c : {FieldCase{"alice\tsecret", 1, "alice"}, FieldCase{"alice\tsecret", 2, "secret"},
                               FieldCase{"alice\tsecret", 3, ""}, FieldCase{"alice", 1, "alice"},
                               FieldCase{"alice", 2, ""}, FieldCase{"a\tb\tc", 2, "b"}, FieldCase{"a\tb\tc", 3, "c"},
                               FieldCase{"a\t\tc", 2, ""}, FieldCase{"\tpw", 1, ""}, FieldCase{"\tpw", 2, "pw"},
                               FieldCase{"", 1, ""}, FieldCase{"x\ty", 0, "x"}, FieldCase{"x\ty", -3, "x"},
                               FieldCase{"name \t pw ", 1, "name "}, FieldCase{"name\t", 2, ""}}) {
        EXPECT_EQ(users::ExtractField(c.line, c.index, u'\t'), c.field)
            << c.line.toStdString() << " field " << c.index;
    }
    EXPECT_EQ(users::ExtractColumn({"a\t1", "b", "c\t3\tx"}, 2), QStringList({"1", "", "3"}));
}

TEST(UsersFile, LinesComeBackByteForByteWithCrLf)
{
    TempFolder folder;
    // LF and CR ends, no final end, a line without TAB, an empty line, bytes that are not UTF-8.
    const QByteArray original("alice\tone\nbob\rno tab here\n\n\xE9t\xE9\t\xFF\xFEpw\nlast\tx", 42);
    WriteBytes(folder.File("u.users"), original);
    const QList<QByteArray> entries = users::ReadUsersFile(folder.File("u.users"));
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries[3], QByteArray());
    users::WriteUsersFile(folder.File("u.users"), entries);
    EXPECT_EQ(ReadBytes(folder.File("u.users")),
              QByteArray("alice\tone\r\nbob\r\nno tab here\r\n\r\n\xE9t\xE9\t\xFF\xFEpw\r\nlast\tx\r\n", 49));
}

TEST(UsersFile, ANulEndsTheListAndAnEmptyListIsAnEmptyFile)
{
    TempFolder folder;
    WriteBytes(folder.File("u.users"), QByteArray("a\t1\r\nb\t2\0c\t3\r\n", 14));
    EXPECT_EQ(users::ReadUsersFile(folder.File("u.users")), (QList<QByteArray>{"a\t1", "b\t2"}));
    users::WriteUsersFile(folder.File("u.users"), {});
    EXPECT_EQ(QFile(folder.File("u.users")).size(), 0);
}

TEST(UsersFile, NewFilesAreTheOwnersAloneAndExistingOnesKeepTheirPermissions)
{
    TempFolder folder;
    users::WriteUsersFile(folder.File("new.users"), {"a\tb"});
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.File("new.users")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    WriteBytes(folder.File("shared.users"), "x\ty\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(folder.File("shared.users")).constData(), 0640), 0);
    users::WriteUsersFile(folder.File("shared.users"), {"a\tb"});
    ASSERT_EQ(::stat(QFile::encodeName(folder.File("shared.users")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(UsersFile, AFailedWriteNamesTheFile)
{
    TempFolder folder;
    const QString path = folder.File("gone/u.users");
    try {
        users::WriteUsersFile(path, {"a\tb"});
        FAIL() << "written";
    } catch (const common::Error& e) {
        EXPECT_TRUE(e.text().startsWith("Cannot create file " + path)) << e.text().toStdString();
    }
}

}  // namespace
