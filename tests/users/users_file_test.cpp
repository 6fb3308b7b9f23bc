/*
 * Tests the users-file helpers: 1-based field extraction, reading and writing lines as raw bytes
 * with CRLF ends, file modes and error texts on write, choosing between UTF-8 and Windows-1252,
 * and MakeEntry keeping the bytes of fields left unchanged. Each file test works in its own
 * TempFolder, writes input with WriteBytes and checks output with ReadBytes, so results are
 * compared as bytes rather than as decoded text.
 */
#include "common/error.h"
#include "support/qt_printers.h"
#include "support/save_cases.h"
#include "support/test_files.h"
#include "users/users_file.h"

#include <gtest/gtest.h>

#include <QFile>

#include <optional>

#include <sys/stat.h>

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

// One ExtractField call and its expected result; index is the 1-based field number, and zero and
// negative values are included.
struct FieldCase {
    QString line;
    int index;
    QString field;
};

TEST(UsersFile, ExtractFieldCountsFromOneAndIsEmptyPastTheLastField)
{
    // Past the last field the result is empty, a leading TAB makes field 1 empty, spaces around a
    // field are kept ("name " keeps its trailing space), and index 0 or -3 on "x\ty" gives "x", as
    // index 1 does.
    for (const FieldCase& c : {FieldCase{"alice\tsecret", 1, "alice"}, FieldCase{"alice\tsecret", 2, "secret"},
                               FieldCase{"alice\tsecret", 3, ""}, FieldCase{"alice", 1, "alice"},
                               FieldCase{"alice", 2, ""}, FieldCase{"a\tb\tc", 2, "b"}, FieldCase{"a\tb\tc", 3, "c"},
                               FieldCase{"a\t\tc", 2, ""}, FieldCase{"\tpw", 1, ""}, FieldCase{"\tpw", 2, "pw"},
                               FieldCase{"", 1, ""}, FieldCase{"x\ty", 0, "x"}, FieldCase{"x\ty", -3, "x"},
                               FieldCase{"name \t pw ", 1, "name "}, FieldCase{"name\t", 2, ""}}) {
        EXPECT_EQ(users::ExtractField(c.line, c.index, u'\t'), c.field)
            << c.line.toStdString() << " field " << c.index;
    }
    // "b" has no second field, so its slot is an empty string rather than missing, and the result
    // stays aligned with the input lines.
    EXPECT_EQ(users::ExtractColumn({"a\t1", "b", "c\t3\tx"}, 2), QStringList({"1", "", "3"}));
}

TEST(UsersFile, LinesComeBackByteForByteWithCrLf)
{
    TempFolder folder;
    // LF and CR ends, no final end, a line without TAB, an empty line, bytes that are not UTF-8.
    const QByteArray original("alice\tone\nbob\rno tab here\n\n\xE9t\xE9\t\xFF\xFEpw\nlast\tx", 42);
    WriteBytes(folder.File("u.users"), original);
    // A lone CR ends a line just as LF does, which is how "bob" and "no tab here" become separate
    // entries.
    const QList<QByteArray> entries = users::ReadUsersFile(folder.File("u.users"));
    ASSERT_EQ(entries.size(), 6);
    // The empty line between two LFs survives as an empty entry instead of being skipped.
    EXPECT_EQ(entries[3], QByteArray());
    users::WriteUsersFile(folder.File("u.users"), entries);
    // Every line, the last one included, is written with CRLF, and the bytes inside each line come
    // back unchanged: 42 bytes in, 49 out, because five LF or CR ends each gain one byte and the
    // final line gains two.
    EXPECT_EQ(ReadBytes(folder.File("u.users")),
              QByteArray("alice\tone\r\nbob\r\nno tab here\r\n\r\n\xE9t\xE9\t\xFF\xFEpw\r\nlast\tx\r\n", 49));
}

TEST(UsersFile, ANulEndsTheListAndAnEmptyListIsAnEmptyFile)
{
    TempFolder folder;
    // The length 14 is given so that the embedded NUL is part of the data; reading stops at it, so
    // "b\t2" is kept and "c\t3" is not.
    WriteBytes(folder.File("u.users"), QByteArray("a\t1\r\nb\t2\0c\t3\r\n", 14));
    EXPECT_EQ(users::ReadUsersFile(folder.File("u.users")), (QList<QByteArray>{"a\t1", "b\t2"}));
    // An empty list leaves a zero-byte file, not a lone CRLF.
    users::WriteUsersFile(folder.File("u.users"), {});
    EXPECT_EQ(QFile(folder.File("u.users")).size(), 0);
}

TEST(UsersFile, NewFilesAreTheOwnersAloneAndExistingOnesKeepTheirPermissions)
{
    TempFolder folder;
    users::WriteUsersFile(folder.File("new.users"), {"a\tb"});
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.File("new.users")).constData(), &info), 0);
    // A file the writer creates gets mode 0600.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    WriteBytes(folder.File("shared.users"), "x\ty\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(folder.File("shared.users")).constData(), 0640), 0);
    users::WriteUsersFile(folder.File("shared.users"), {"a\tb"});
    ASSERT_EQ(::stat(QFile::encodeName(folder.File("shared.users")).constData(), &info), 0);
    // A file that already existed at 0640 is still 0640 after being rewritten.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(UsersFile, AFailedWriteNamesTheFile)
{
    TempFolder folder;
    // The "gone" folder is never created, so creating the file has to fail, and the error text
    // must begin with the full path.
    const QString path = folder.File("gone/u.users");
    try {
        users::WriteUsersFile(path, {"a\tb"});
        FAIL() << "written";
    } catch (const common::Error& e) {
        EXPECT_TRUE(e.text().startsWith("Cannot create file " + path)) << e.text().toStdString();
    }
}

TEST(UsersFile, SavesKeepWhatTheFileIsAndSayWhyTheyFail)
{
    const QList<QByteArray> entries{"alice\tone", "caf\xE9\tpw"};
    // The lambda turns each outcome into a string, "saved" or the error's text, so the helper can
    // check failure messages as well as successes; the last argument is the bytes a successful
    // save should leave.
    testing_support::ExpectSavesKeepWhatTheFileIs(
        [&](const std::string& path) {
            try {
                users::WriteUsersFile(QFile::decodeName(path.c_str()), entries);
                return std::string("saved");
            } catch (const common::Error& e) {
                return e.text().toStdString();
            }
        },
        "alice\tone\r\ncaf\xE9\tpw\r\n");
}

// A file that is valid UTF-8 is read as UTF-8; any other as Windows-1252, whose every byte comes
// back as it was.
TEST(UsersFile, EncodingIsDecidedOnceAndEveryByteComesBack)
{
    using users::Encoding;
    EXPECT_EQ(users::DetectEncoding({"caf\xC3\xA9\tpw", "plain"}), Encoding::Utf8);
    // One non-UTF-8 line anywhere makes the whole list Windows-1252; the order of the lines does
    // not matter.
    EXPECT_EQ(users::DetectEncoding({"plain", "caf\xE9\tpw"}), Encoding::Windows1252);
    EXPECT_EQ(users::DetectEncoding({}), Encoding::Utf8);
    // Each of these byte runs is rejected as UTF-8, so a single one is enough to switch the
    // encoding.
    for (const char* bad : {"cut \xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"})
        EXPECT_EQ(users::DetectEncoding({bad}), Encoding::Windows1252) << bad;

    // Bytes 0x80 and 0x9F become the Windows-1252 characters shown here, not control codes.
    EXPECT_EQ(users::EntryText("caf\xE9 \x80\x9F", Encoding::Windows1252), QStringLiteral(u"caf\u00E9 \u20AC\u0178"));
    QByteArray all;
    // Byte 0 is left out of the round trip, which covers bytes 1 to 255.
    for (int byte = 1; byte < 256; ++byte)
        all.append(char(byte));
    EXPECT_EQ(users::EntryBytes(users::EntryText(all, Encoding::Windows1252), Encoding::Windows1252), all);
    // A character with no Windows-1252 byte gives nullopt rather than a substitute, while UTF-8
    // stores it as two bytes.
    EXPECT_EQ(users::EntryBytes(QStringLiteral(u"\u03A9"), Encoding::Windows1252), std::nullopt);
    EXPECT_EQ(users::EntryBytes(QStringLiteral(u"\u03A9"), Encoding::Utf8), QByteArray("\xCE\xA9"));
}

// old is the line being replaced (empty for a new entry); each EditedField pairs the typed text
// with its edit field's length limit; entry is the expected bytes, or nullopt when they cannot be
// encoded.
struct EntryCase {
    const char* name;
    QByteArray old;
    users::EditedField username;
    users::EditedField password;
    users::Encoding encoding;
    std::optional<QByteArray> entry;
};

TEST(UsersFile, MakeEntryKeepsTheBytesOfFieldsLeftAsTheyWere)
{
    using users::Encoding;
    // The result has just two fields; a name equal to the old one keeps its old bytes; a name of
    // "abcd" under a limit of 4 counts as unchanged when the old name "abcdefgh" is cut to 4, so
    // all eight bytes stay, while "abcX" replaces it.
    const EntryCase cases[] = {
        {"Windows1252NameKept", "caf\xE9\told", {QStringLiteral(u"caf\u00E9"), 99}, {"new", 99}, Encoding::Windows1252, "caf\xE9\tnew"},
        {"Windows1252NameEdited", "caf\xE9\told", {QStringLiteral(u"th\u00E9"), 99}, {"old", 99}, Encoding::Windows1252, "th\xE9\told"},
        {"Utf8NameKept", "caf\xC3\xA9\told", {QStringLiteral(u"caf\u00E9"), 99}, {"new", 99}, Encoding::Utf8, "caf\xC3\xA9\tnew"},
        {"ThirdFieldDropped", "a\tb\tc", {"a", 99}, {"b", 99}, Encoding::Utf8, "a\tb"},
        {"NoTabBefore", "alone", {"alone", 99}, {"pw", 99}, Encoding::Utf8, "alone\tpw"},
        {"NewEntry", {}, {"bob", 99}, {"", 99}, Encoding::Windows1252, "bob\t"},
        {"CharacterTheFileCannotHold", "caf\xE9\told", {QStringLiteral(u"\u03A9"), 99}, {"old", 99}, Encoding::Windows1252, std::nullopt},
        // An edit field cut the name short; left as it was, the whole name stays.
        {"LongNameKeptWhole", "abcdefgh\told", {"abcd", 4}, {"new", 99}, Encoding::Utf8, "abcdefgh\tnew"},
        {"LongNameEdited", "abcdefgh\told", {"abcX", 4}, {"old", 99}, Encoding::Utf8, "abcX\told"},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(users::MakeEntry(c.username, c.password, c.old, c.encoding), c.entry);
    }
}

}  // namespace
