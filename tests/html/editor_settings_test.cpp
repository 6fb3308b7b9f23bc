// The editor window's settings files without a window: the "Editor" section of editor.ini and
// the custom colours of Colors.res.

#include "common/ini_file.h"
#include "html/editor_settings.h"
#include "support/qt_printers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

// The screen size every read is given, so that each default or stored-size window below is centred
// by halving the difference between this size and the window's size.
const QSize kScreen(1024, 768);
// The smallest window size the reader accepts: a stored width or height under it is raised to it
// before the window is centred.
const QSize kMinimum(300, 250);

// Each call writes the given bytes into a new temporary folder, so no case sees another's
// editor.ini.
html::EditorWindowSettings ReadFrom(const QByteArray& ini)
{
    TempFolder folder;
    WriteBytes(folder.File("editor.ini"), ini);
    return html::ReadEditorSettings(common::IniFile(folder.File("editor.ini")), kScreen, kMinimum);
}

// One read case: the editor.ini bytes and the maximized flag, bounds and border flag the read must
// give.
struct EditorSectionCase {
    const char* name;
    QByteArray ini;
    bool maximized;
    QRect bounds;
    bool showBorder;
};

class EditorSectionRead : public ::testing::TestWithParam<EditorSectionCase> {};

TEST_P(EditorSectionRead, GivesTheStoredValuesOrTheDefaults)
{
    const EditorSectionCase& c = GetParam();
    const html::EditorWindowSettings settings = ReadFrom(c.ini);
    EXPECT_EQ(settings.maximized, c.maximized);
    EXPECT_EQ(settings.bounds, c.bounds);
    EXPECT_EQ(settings.showBorder, c.showBorder);
}

// Without stored bounds the default 800 x 600 window is centred: (1024 - 800) / 2 = 112 and (768 -
// 600) / 2 = 84, as in the NoFile and UnreadableValues rows. For 501 x 401 the edges are (1024 -
// 501) / 2 = 261 and (768 - 401) / 2 = 183. For 1031 x 771 they are -7 / 2 = -3 and -3 / 2 = -1.
// The Maximized row uses a lower-case section and key, so both names are matched without regard to
// case.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditorSectionRead,
    ::testing::Values(
        EditorSectionCase{"NoFile", "", false, QRect(112, 84, 800, 600), true},
        EditorSectionCase{"AllStored", "[Editor]\r\nX=10\r\nY=20\r\nWidth=640\r\nHeight=480\r\nMaximized=0\r\nShowBorder=0\r\n",
                          false, QRect(10, 20, 640, 480), false},
        // The centre is taken for the size just read, halved toward zero.
        EditorSectionCase{"CentredForStoredSize", "[Editor]\r\nWidth=501\r\nHeight=401\r\n", false, QRect(261, 183, 501, 401),
                          true},
        // A window larger than the screen is centred at a negative edge, halved toward zero.
        EditorSectionCase{"LargerThanScreen", "[Editor]\r\nWidth=1031\r\nHeight=771\r\n", false, QRect(-3, -1, 1031, 771), true},
        // The window cannot be smaller than its minimum, so it is centred for the minimum.
        EditorSectionCase{"BelowMinimum", "[Editor]\r\nWidth=100\r\nHeight=50\r\n", false, QRect(362, 259, 300, 250), true},
        EditorSectionCase{"UnreadableValues", "[Editor]\r\nX=left\r\nWidth=wide\r\nHeight=\r\nShowBorder=yes\r\n", false,
                          QRect(112, 84, 800, 600), true},
        // A maximised window reads none of its bounds.
        EditorSectionCase{"Maximized", "[editor]\r\nmaximized=1\r\nX=5\r\nY=6\r\nWidth=700\r\nHeight=500\r\n", true, QRect(), true},
        EditorSectionCase{"AnyNonZeroIsTrue", "[Editor]\r\nMaximized=7\r\nShowBorder=-1\r\n", true, QRect(), true}),
    [](const ::testing::TestParamInfo<EditorSectionCase>& info) { return std::string(info.param.name); });

// The section is added after the existing one, with X, Y, Width, Height, Maximized and ShowBorder
// in that order. The bounds are written even for a maximised window, and negative edges are
// written with their sign.
TEST(EditorSectionWrite, WritesTheKeysInTheirOrderAndKeepsOtherSections)
{
    TempFolder folder;
    const QString path = folder.File("editor.ini");
    WriteBytes(path, "[StandardToolbar]\r\nRev=2000\r\n");
    common::IniFile ini(path);
    // The fields are given in the order maximized, bounds, showBorder, which become Maximized=1
    // and ShowBorder=0.
    html::WriteEditorSettings(ini, {true, QRect(-4, -4, 1032, 776), false});
    ini.Save();
    EXPECT_EQ(ReadBytes(path), QByteArray("[StandardToolbar]\r\nRev=2000\r\n[Editor]\r\nX=-4\r\nY=-4\r\nWidth=1032\r\n"
                                          "Height=776\r\nMaximized=1\r\nShowBorder=0\r\n"));
}

TEST(EditorSectionWrite, RoundTrips)
{
    TempFolder folder;
    const QString path = folder.File("editor.ini");
    common::IniFile ini(path);
    html::WriteEditorSettings(ini, {false, QRect(33, 44, 555, 333), true});
    ini.Save();
    // The saved bytes are read back through ReadFrom's new folder, so the check covers the bytes
    // on disk and not the IniFile object still in memory.
    const html::EditorWindowSettings back = ReadFrom(ReadBytes(path));
    EXPECT_FALSE(back.maximized);
    EXPECT_EQ(back.bounds, QRect(33, 44, 555, 333));
    EXPECT_TRUE(back.showBorder);
}

// ---- Colors.res ---------------------------------------------------------------------------------

TEST(CustomColorNames, RunFromColorAToColorP)
{
    // Slot 0 is named with the letter A and slot 15 with the letter P, one letter for each of the
    // 16 slots.
    EXPECT_EQ(html::CustomColorName(0), "ColorA");
    EXPECT_EQ(html::CustomColorName(15), "ColorP");
}

struct ColorSlotCase {
    const char* name;
    QByteArray file;
    int slot;
    std::int32_t expected;
};

class ColorSlotRead : public ::testing::TestWithParam<ColorSlotCase> {};

TEST_P(ColorSlotRead, ReadsEachLineAsAHexNumber)
{
    TempFolder folder;
    WriteBytes(folder.File("Colors.res"), GetParam().file);
    html::CustomColorFile file;
    file.Load(folder.File("Colors.res"));
    // Names are matched without regard to case, and values are read as hex of up to 32 bits, so
    // FFFFFFFF gives -1. A missing key, an empty value, a sign, a 0x prefix, a non-hex word or a
    // value over 32 bits also gives -1. When a key appears twice, the first line is used.
    EXPECT_EQ(file.Slots()[GetParam().slot], GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColorSlotRead,
    ::testing::Values(ColorSlotCase{"Plain", "ColorA=0000FF\r\n", 0, 0x0000FF},
                      ColorSlotCase{"LastSlot", "ColorP=FFEEDD\r\n", 15, 0xFFEEDD},
                      ColorSlotCase{"LowerCaseNameAndDigits", "colorc=00ff00\n", 2, 0x00FF00},
                      ColorSlotCase{"ShortValue", "ColorB=F\r\n", 1, 0xF},
                      ColorSlotCase{"EmptySlotWrittenAsAllBits", "ColorD=FFFFFFFF\r\n", 3, -1},
                      ColorSlotCase{"Missing", "ColorA=0000FF\r\n", 1, -1},
                      ColorSlotCase{"Empty", "ColorA=\r\n", 0, -1},
                      ColorSlotCase{"NotHex", "ColorA=red\r\n", 0, -1},
                      ColorSlotCase{"Signed", "ColorA=-1\r\n", 0, -1},
                      ColorSlotCase{"Prefixed", "ColorA=0x12\r\n", 0, -1},
                      ColorSlotCase{"BeyondThirtyTwoBits", "ColorA=100000000\r\n", 0, -1},
                      ColorSlotCase{"FirstOfTwoLinesWins", "ColorE=000001\r\nColorE=000002\r\n", 4, 1}),
    [](const ::testing::TestParamInfo<ColorSlotCase>& info) { return std::string(info.param.name); });

TEST(CustomColorFile, MissingFileGivesEmptySlotsAndIsWrittenEmpty)
{
    TempFolder folder;
    const QString path = folder.File("Colors.res");
    html::CustomColorFile file;
    // Loading a file that does not exist leaves all slots empty, and saving still creates the
    // file, with no bytes in it.
    file.Load(path);
    for (std::int32_t slot : file.Slots())
        EXPECT_EQ(slot, html::kNoCustomColor);
    file.Save(path);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(ReadBytes(path), QByteArray());
}

TEST(CustomColorFile, SettingTheSlotsRewritesTheSixteenLinesAndKeepsTheOthers)
{
    TempFolder folder;
    const QString path = folder.File("Colors.res");
    // The existing ColorB line is rewritten in place under the name ColorB, while the comment and
    // the unrelated key are kept where they are. The slots that had no line are appended in slot
    // order, so ColorA comes after Other. Each value is written as at least six upper-case hex
    // digits, and an empty slot is written as FFFFFFFF.
    WriteBytes(path, "; my colours\r\ncolorb=123\r\nOther=x\r\n");
    html::CustomColorFile file;
    file.Load(path);
    html::CustomColorSlots colors;
    colors.fill(html::kNoCustomColor);
    colors[0] = 0x0000FF;
    colors[1] = 0xABCDEF;
    colors[2] = 0x1234567;  // more than six digits are kept whole
    file.SetSlots(colors);
    file.Save(path);

    QByteArray expected = "; my colours\r\nColorB=ABCDEF\r\nOther=x\r\nColorA=0000FF\r\nColorC=1234567\r\n";
    for (char letter = 'D'; letter <= 'P'; ++letter)
        expected += QByteArray("Color") + letter + "=FFFFFFFF\r\n";
    EXPECT_EQ(ReadBytes(path), expected);

    html::CustomColorFile back;
    back.Load(path);
    EXPECT_EQ(back.Slots(), colors);
}

TEST(CustomColorFile, AnUnreadableFileIsNeverReplaced)
{
    TempFolder folder;
    const QString path = folder.File("Colors.res");
    // A folder where the file should be cannot be read as one.
    ASSERT_TRUE(QDir().mkpath(path));
    html::CustomColorFile file;
    file.Load(path);
    file.SetSlots(file.Slots());
    EXPECT_NO_THROW(file.Save(path));
    EXPECT_TRUE(QFileInfo(path).isDir());
}

}  // namespace
