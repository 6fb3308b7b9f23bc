#include "common/interface_texts.h"
#include "support/qt_printers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

// Loads a catalogue holding bytes and frees it when the test ends.
class Catalogue {
public:
    explicit Catalogue(const QByteArray& bytes, const common::InterfaceTextProfile& profile = common::text_profiles::kHtml)
    {
        WriteBytes(folder_.File(QString::fromLatin1(profile.fileName)), bytes);
        common::LoadInterfaceTexts(profile, folder_.Path());
    }
    ~Catalogue() { common::FreeInterfaceTexts(); }

private:
    TempFolder folder_;
};

struct LookupCase {
    const char* name;
    QByteArray file;
    QString text;
    QString expected;
};

class CatalogueLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(CatalogueLookupTest, TranslateTextGivesTheFirstMatchingNonEmptyValue)
{
    const Catalogue catalogue(GetParam().file);
    EXPECT_EQ(common::TranslateText(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueLookupTest,
    ::testing::Values(
        LookupCase{"Exact", "&Open=&Ouvrir\n", "&Open", "&Ouvrir"},
        LookupCase{"LetterCaseIgnored", "&OPEN=&Ouvrir\n", "&open", "&Ouvrir"},
        LookupCase{"LetterCaseIgnoredBeyondAscii", "\xC3\x84nderung=Change\n", QString::fromUtf8("änderung"), "Change"},
        LookupCase{"FirstLineWins", "Save=One\nSave=Two\n", "Save", "One"},
        LookupCase{"EmptyFirstValueStillWins", "Save=\nSave=Two\n", "Save", "Save"},
        LookupCase{"EmptyValueChangesNothing", "Save=\n", "Save", "Save"},
        LookupCase{"EqualsInValueBelongsToIt", "Size=a=b\n", "Size", "a=b"},
        LookupCase{"EqualsInNameNeverMatches", "a=b=c\n", "a=b", "a=b"},
        LookupCase{"BlanksArePartOfTheName", " User Name= Benutzer\n", " User Name", " Benutzer"},
        LookupCase{"BlanksAreNotTrimmed", " User Name=Benutzer\n", "User Name", "User Name"},
        LookupCase{"BlankBeforeEqualsIsPartOfTheName", "Save =Sichern\n", "Save", "Save"},
        LookupCase{"EmptyNameLine", "=(none)\n", "", "(none)"},
        LookupCase{"NoMatch", "Open=Ouvrir\n", "Close", "Close"},
        LookupCase{"LineWithoutEqualsIgnored", "Open\nOpen=Ouvrir\n", "Open", "Ouvrir"},
        LookupCase{"ByteOrderMarkSpoilsTheFirstLine", "\xEF\xBB\xBFOpen=Ouvrir\r\nSave=Sauver\r\n", "Open", "Open"},
        LookupCase{"ByteOrderMarkLeavesTheSecondLine", "\xEF\xBB\xBFOpen=Ouvrir\r\nSave=Sauver\r\n", "Save", "Sauver"},
        LookupCase{"NulEndsTheCatalogue", QByteArray("A=1\n\0B=2\n", 9), "B", "B"},
        LookupCase{"CrEndsALine", "A=1\rB=2", "B", "2"},
        LookupCase{"CrLfEndsALine", "A=1\r\nB=2\r\n", "A", "1"},
        LookupCase{"FormatTextsAreLookedUpWithPlaceholders", "Save \"%s\"?=Sichern \"%s\"?\n", "Save \"%s\"?",
                   "Sichern \"%s\"?"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InterfaceTexts, WithoutACatalogueTextsStayAsDesigned)
{
    common::FreeInterfaceTexts();
    EXPECT_FALSE(common::InterfaceTextsLoaded());
    EXPECT_EQ(common::TranslateText("&Open"), "&Open");
    EXPECT_EQ(common::TranslateText(""), "");
}

TEST(InterfaceTexts, MissingOrUnreadableCatalogueGivesAnEmptyOne)
{
    TempFolder folder;
    common::LoadInterfaceTexts(common::text_profiles::kUsers, folder.Path());
    EXPECT_TRUE(common::InterfaceTextsLoaded());
    EXPECT_EQ(common::TranslateText("&Add"), "&Add");

    // A folder in the catalogue's place and a file too large to be one.
    ASSERT_TRUE(QDir(folder.Path()).mkdir("Users.res"));
    common::LoadInterfaceTexts(common::text_profiles::kUsers, folder.Path());
    EXPECT_EQ(common::TranslateText("&Add"), "&Add");

    QFile huge(folder.File("imgedit.res"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.write("&Add=Hinzu\n") > 0);
    ASSERT_TRUE(huge.resize(200 * 1024 * 1024));
    huge.close();
    common::LoadInterfaceTexts(common::text_profiles::kPixmend, folder.Path());
    EXPECT_EQ(common::TranslateText("&Add"), "&Add");
    common::FreeInterfaceTexts();
}

TEST(InterfaceTexts, FolderWithoutTrailingSeparatorAndFreeing)
{
    TempFolder folder;
    WriteBytes(folder.File("Editor.res"), "Bold=Fett\n");
    QString withoutSeparator = folder.Path();
    withoutSeparator.chop(1);
    common::LoadInterfaceTexts(common::text_profiles::kHtml, withoutSeparator);
    EXPECT_EQ(common::TranslateText("bold"), "Fett");
    common::FreeInterfaceTexts();
    EXPECT_EQ(common::TranslateText("bold"), "bold");
}

TEST(InterfaceTexts, EachProfileReadsItsOwnFile)
{
    TempFolder folder;
    WriteBytes(folder.File("imgedit.res"), "T=pixmend\n");
    WriteBytes(folder.File("Editor.res"), "T=html\n");
    WriteBytes(folder.File("Users.res"), "T=users\n");
    for (const auto& [profile, expected] : {std::pair{common::text_profiles::kPixmend, "pixmend"},
                                            std::pair{common::text_profiles::kHtml, "html"},
                                            std::pair{common::text_profiles::kUsers, "users"}}) {
        common::LoadInterfaceTexts(profile, folder.Path());
        EXPECT_EQ(common::TranslateText("T"), expected);
    }
    common::FreeInterfaceTexts();
}

TEST(InterfaceTexts, LoadingAgainPicksUpAnEditedCatalogue)
{
    TempFolder folder;
    WriteBytes(folder.File("Users.res"), "&Add=One\n");
    common::LoadInterfaceTexts(common::text_profiles::kUsers, folder.Path());
    EXPECT_EQ(common::TranslateText("&Add"), "One");
    WriteBytes(folder.File("Users.res"), "&Add=Two\n");
    EXPECT_EQ(common::TranslateText("&Add"), "One") << "the loaded catalogue is kept until it is loaded again";
    common::FreeInterfaceTexts();
    common::LoadInterfaceTexts(common::text_profiles::kUsers, folder.Path());
    EXPECT_EQ(common::TranslateText("&Add"), "Two");
    common::FreeInterfaceTexts();
}

TEST(InterfaceTexts, HugeCataloguesWithLongLinesStayUsable)
{
    // Many names and a very long value: loading is one pass and lookups stay immediate.
    QByteArray bytes;
    for (int i = 0; i < 200000; ++i)
        bytes += "name" + QByteArray::number(i) + "=value" + QByteArray::number(i) + "\r\n";
    bytes += "Long=" + QByteArray(4 * 1024 * 1024, 'v') + "\n";
    const Catalogue catalogue(bytes);
    EXPECT_EQ(common::TranslateText("NAME199999"), "value199999");
    EXPECT_EQ(common::TranslateText("Long").size(), 4 * 1024 * 1024);
}

}  // namespace
