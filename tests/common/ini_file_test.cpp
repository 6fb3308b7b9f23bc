#include "common/error.h"
#include "common/ini_file.h"
#include "common/text_file.h"
#include "support/qt_printers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using common::IniFile;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

// An IniFile over a file holding bytes.
IniFile Ini(const TempFolder& folder, const QByteArray& bytes)
{
    WriteBytes(folder.File("test.ini"), bytes);
    return IniFile(folder.File("test.ini"));
}

const QByteArray kSample =
    "; layout of the main window\r\n"
    "[Editor]\r\n"
    "X=10\r\n"
    "  Width = 800  \r\n"
    "Maximized=0\r\n"
    "\r\n"
    "[StandardToolbar]\r\n"
    "Rev=2000\r\n"
    "DockedTo=DockTop\r\n"
    "Rev=1\r\n"
    "[editor]\r\n"
    "X=99\r\n";

TEST(IniFile, NamesIgnoreLetterCaseAndBlanksAndTheFirstWins)
{
    TempFolder folder;
    const IniFile ini = Ini(folder, kSample);
    EXPECT_EQ(ini.ReadString("EDITOR", "x"), "10");
    EXPECT_EQ(ini.ReadString("editor", "WIDTH"), "800");
    EXPECT_EQ(ini.ReadString(" Editor ", " Width "), "800");
    EXPECT_EQ(ini.ReadInteger("standardtoolbar", "rev", 0), 2000);
    EXPECT_EQ(ini.ReadString("StandardToolbar", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("Nowhere", "X", "dflt"), "dflt");
    EXPECT_FALSE(ini.ValueExists("Editor", "; layout of the main window"));
    EXPECT_EQ(ini.SectionNames(), QStringList({"Editor", "StandardToolbar"}));
    EXPECT_EQ(ini.KeyNames("Editor"), QStringList({"X", "Width", "Maximized"}));
}

struct IntegerCase {
    const char* value;
    int expected;
};

class IniIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IniIntegerTest, WholeNumbersReadAndAnythingElseGivesTheDefault)
{
    TempFolder folder;
    const IniFile ini = Ini(folder, QByteArray("[S]\nK=") + GetParam().value + "\n");
    EXPECT_EQ(ini.ReadInteger("S", "K", -77), GetParam().expected) << "value '" << GetParam().value << "'";
}

INSTANTIATE_TEST_SUITE_P(Cases, IniIntegerTest,
                         ::testing::Values(IntegerCase{"12", 12}, IntegerCase{"-3", -3}, IntegerCase{"+4", 4},
                                           IntegerCase{"  7  ", 7}, IntegerCase{"0", 0}, IntegerCase{"2147483647", 2147483647},
                                           IntegerCase{"-2147483648", -2147483647 - 1}, IntegerCase{"2147483648", -77},
                                           IntegerCase{"99999999999999999999", -77}, IntegerCase{"", -77},
                                           IntegerCase{"abc", -77}, IntegerCase{"1.5", -77}, IntegerCase{"12px", -77},
                                           IntegerCase{"0x10", -77}, IntegerCase{"--1", -77}, IntegerCase{"+", -77},
                                           IntegerCase{"1 2", -77}));

TEST(IniFile, BooleansAreWholeNumbersWhereOnlyZeroIsFalse)
{
    TempFolder folder;
    const IniFile ini = Ini(folder, "[S]\nZero=0\nOne=1\nTwo=2\nMinus=-1\nWord=yes\nEmpty=\n");
    EXPECT_FALSE(ini.ReadBool("S", "Zero", true));
    EXPECT_TRUE(ini.ReadBool("S", "One", false));
    EXPECT_TRUE(ini.ReadBool("S", "Two", false));
    EXPECT_TRUE(ini.ReadBool("S", "Minus", false));
    EXPECT_TRUE(ini.ReadBool("S", "Word", true));
    EXPECT_FALSE(ini.ReadBool("S", "Word", false));
    EXPECT_TRUE(ini.ReadBool("S", "Empty", true));
    EXPECT_FALSE(ini.ReadBool("S", "Missing", false));
}

TEST(IniFile, WritingReplacesInPlaceAndAppendsWhatIsNew)
{
    TempFolder folder;
    IniFile ini = Ini(folder, kSample);
    ini.WriteInteger("EDITOR", "width", 1024);    // replaced where it stands, spelling kept
    ini.WriteBool("Editor", "ShowBorder", true);  // new key after the last entry, before the blank line
    ini.WriteString("StandardToolbar", "Rev", "2000");
    ini.WriteInteger("ResizeImagePanel", "FloatLeft", -1280);  // new section at the end
    ini.Save();

    EXPECT_EQ(ReadBytes(folder.File("test.ini")),
              QByteArray("; layout of the main window\r\n"
                         "[Editor]\r\n"
                         "X=10\r\n"
                         "Width=1024\r\n"
                         "Maximized=0\r\n"
                         "ShowBorder=1\r\n"
                         "\r\n"
                         "[StandardToolbar]\r\n"
                         "Rev=2000\r\n"
                         "DockedTo=DockTop\r\n"
                         "Rev=1\r\n"
                         "[editor]\r\n"
                         "X=99\r\n"
                         "[ResizeImagePanel]\r\n"
                         "FloatLeft=-1280\r\n"));
}

TEST(IniFile, ANewFileListsSectionsAndKeysInWritingOrder)
{
    TempFolder folder;
    IniFile ini(folder.File("new.ini"));
    ini.WriteInteger("A", "Rev", 2000);
    ini.WriteBool("A", "Visible", false);
    ini.WriteString("B", "DockedTo", "+");
    ini.WriteString("A", "LastDock", "");
    ini.Save();
    EXPECT_EQ(ReadBytes(folder.File("new.ini")), QByteArray("[A]\r\nRev=2000\r\nVisible=0\r\nLastDock=\r\n[B]\r\nDockedTo=+\r\n"));

    const IniFile again(folder.File("new.ini"));
    EXPECT_EQ(again.ReadInteger("a", "rev", 0), 2000);
    EXPECT_FALSE(again.ReadBool("A", "Visible", true));
    EXPECT_EQ(again.ReadString("B", "DockedTo"), "+");
    EXPECT_TRUE(again.ValueExists("A", "LastDock"));
    EXPECT_EQ(again.ReadString("A", "LastDock", "x"), "");
}

TEST(IniFile, LFOnlyFilesReadAndComeBackWithCrLf)
{
    TempFolder folder;
    IniFile ini = Ini(folder, "[S]\nA=1\rB=2");
    EXPECT_EQ(ini.ReadInteger("S", "B", 0), 2);
    ini.Save();
    EXPECT_EQ(ReadBytes(folder.File("test.ini")), QByteArray("[S]\r\nA=1\r\nB=2\r\n"));
}

TEST(IniFile, AValueNeverBreaksIntoNewLines)
{
    TempFolder folder;
    IniFile ini(folder.File("x.ini"));
    ini.WriteString("S", "Name", "a\r\n[Injected]\nKey=1");
    ini.Save();
    const IniFile again(folder.File("x.ini"));
    EXPECT_FALSE(again.SectionExists("Injected"));
    EXPECT_EQ(again.SectionNames(), QStringList({"S"}));
}

TEST(IniFile, DeleteKeyAndEraseSectionTouchNothingElse)
{
    TempFolder folder;
    IniFile ini = Ini(folder, "[A]\nK=1\nL=2\n[B]\nK=3\n[C]\nK=4\n");
    ini.DeleteKey("a", "k");
    ini.EraseSection("b");
    EXPECT_EQ(ini.Lines(), QStringList({"[A]", "L=2", "[C]", "K=4"}));
}

TEST(IniFile, MissingFileReadsAsEmpty)
{
    TempFolder folder;
    const IniFile ini(folder.File("none.ini"));
    EXPECT_EQ(ini.ReadInteger("S", "K", 5), 5);
    EXPECT_FALSE(ini.SectionExists("S"));
}

TEST(IniFile, AFileThatCannotBeWrittenReportsUnableToWrite)
{
    TempFolder folder;
    const QString path = folder.File("missing-folder/x.ini");
    IniFile ini(path);
    ini.WriteInteger("S", "K", 1);
    try {
        ini.Save();
        FAIL() << "no error";
    } catch (const common::Error& e) {
        EXPECT_EQ(e.text(), "Unable to write to " + path);
    }
}

TEST(IniFile, AFileThatCouldNotBeReadIsNeverOverwritten)
{
    TempFolder folder;
    const QString path = folder.File("huge.ini");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(common::kMaxTextFileBytes + 1));
    }
    IniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("S", "K", 9), 9);
    ini.WriteInteger("S", "K", 1);
    EXPECT_THROW(ini.Save(), common::Error);
    EXPECT_EQ(QFile(path).size(), common::kMaxTextFileBytes + 1);
}

TEST(IniFile, BinaryContentReadsWithoutHarm)
{
    TempFolder folder;
    QByteArray noise;
    for (int i = 0; i < 100000; ++i)
        noise += static_cast<char>((i * 7919 + 13) % 251 + 1);  // no NUL, every other byte value
    const IniFile ini = Ini(folder, noise);
    EXPECT_EQ(ini.ReadInteger("S", "K", 3), 3);
}

}  // namespace
