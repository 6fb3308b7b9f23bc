#include "imaging/error.h"
#include "imaging/formats.h"
#include "pixmend/document.h"
#include "support/image_compare.h"
#include "support/qt_printers.h"
#include "support/save_cases.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

using imaging::Image;
using pixmend::Document;
using testing_support::ImagesEqual;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A picture with alpha that differs from pixel to pixel, saved as a bitmap (which keeps alpha).
Image Picture(unsigned seed)
{
    Image image = testing_support::PatternImage(7, 5, seed);
    for (std::size_t i = 0; i < image.PixelCount(); ++i)
        image.Pixels()[i] = (image.Pixels()[i] & 0x00FFFFFF) | (imaging::Pixel(i * 37 % 256) << 24);
    return image;
}

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(folder_.Path()).mkdir("Temp"));
        ASSERT_TRUE(imaging::SaveImageFile(Picture(1), Native(folder_.File("picture.bmp"))));
    }
    QString Temp() const { return folder_.File("Temp/"); }
    // The files once the snapshot written in the background is complete.
    QStringList Snapshots() const
    {
        document_.History().WaitForSnapshot();
        return QDir(Temp()).entryList(QDir::Files, QDir::Name);
    }

    // Each change writes its own number into the first pixel, so states can be told apart.
    static void Mark(Document& document, unsigned number)
    {
        document.Apply([number](Image& image) { image.At(0, 0) = 0xFF000000u | number; });
    }

    TempFolder folder_;
    Document document_{folder_.File("Temp"), QStringLiteral("AAAA-BBBB-CCCC-DDDD")};
};

TEST_F(DocumentTest, WithoutAnImageCommandsDoNothing)
{
    bool changed = false;
    document_.Apply([&](Image&) { changed = true; });
    EXPECT_FALSE(changed);
    EXPECT_FALSE(document_.Undo());
    EXPECT_FALSE(document_.Redo());
    document_.SetImagePath(folder_.File("out.png"));
    document_.Save();
    EXPECT_FALSE(QFile::exists(folder_.File("out.png")));
    EXPECT_FALSE(document_.Modified());
    EXPECT_TRUE(Snapshots().isEmpty());
}

TEST_F(DocumentTest, AChangeThenUndoBringsBackTheLoadedPixelsWithAlpha)
{
    document_.Open(folder_.File("picture.bmp"));
    EXPECT_TRUE(document_.ImageLoaded());
    EXPECT_FALSE(document_.Modified());
    document_.Apply([](Image& image) { image = Image(3, 3, 0xFF00FF00); });
    EXPECT_TRUE(document_.Modified());
    EXPECT_EQ(Snapshots(), QStringList({"AAAA-BBBB-CCCC-DDDD-1.bmp"}));

    EXPECT_TRUE(document_.Undo());
    EXPECT_TRUE(ImagesEqual(Picture(1), document_.Image()));
    EXPECT_TRUE(document_.Modified()) << "undo leaves the document changed";
    EXPECT_EQ(document_.History().Count(), 0);
    EXPECT_EQ(Snapshots(), QStringList({"AAAA-BBBB-CCCC-DDDD-r1.bmp"})) << "the undo snapshot is gone; the undone state waits for redo";
    EXPECT_FALSE(document_.Undo());
}

// The copy a command keeps for undo may have been made in the background: of the picture just
// opened, or of the state an undo or redo brought back. Each step here follows the one before
// at once, so those copies are still being made, and each is checked by undoing it.
TEST_F(DocumentTest, TheCopyKeptForUndoIsOfThePictureAsItIsWhenTheCommandRuns)
{
    ASSERT_TRUE(imaging::SaveImageFile(Picture(2), Native(folder_.File("second.bmp"))));
    const auto state = [](unsigned first, unsigned number) {
        Image image = Picture(first);
        if (number != 0)
            image.At(0, 0) = 0xFF000000u | number;
        return image;
    };
    document_.Open(folder_.File("picture.bmp"));
    Mark(document_, 1);
    ASSERT_TRUE(document_.Undo());
    EXPECT_TRUE(ImagesEqual(state(1, 0), document_.Image()));
    Mark(document_, 2);  // keeps the state the undo brought back
    ASSERT_TRUE(document_.Undo());
    EXPECT_TRUE(ImagesEqual(state(1, 0), document_.Image()));
    Mark(document_, 3);
    Mark(document_, 4);
    ASSERT_TRUE(document_.Undo());
    ASSERT_TRUE(document_.Undo());
    ASSERT_TRUE(document_.Redo());
    EXPECT_TRUE(ImagesEqual(state(1, 3), document_.Image()));
    Mark(document_, 5);  // keeps the state the redo brought back
    ASSERT_TRUE(document_.Undo());
    EXPECT_TRUE(ImagesEqual(state(1, 3), document_.Image()));

    // Another picture opened replaces the copy of the first.
    document_.Open(folder_.File("second.bmp"));
    Mark(document_, 6);
    ASSERT_TRUE(document_.Undo());
    EXPECT_TRUE(ImagesEqual(state(2, 0), document_.Image()));
    EXPECT_FALSE(document_.Undo());
}

TEST_F(DocumentTest, TwelveChangesKeepTheTenNewestStates)
{
    document_.Open(folder_.File("picture.bmp"));
    for (unsigned change = 1; change <= 12; ++change)
        Mark(document_, change);
    ASSERT_EQ(document_.History().Count(), 10);
    EXPECT_EQ(Snapshots().size(), 10);
    // Snapshot n holds the state before change n + 2.
    for (int n = 1; n <= 10; ++n) {
        const Image snapshot = imaging::ReadImageFile(Native(document_.History().SnapshotPath(n)));
        EXPECT_EQ(snapshot.At(0, 0), 0xFF000000u | unsigned(n + 1)) << "snapshot " << n;
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(document_.Undo());
    EXPECT_EQ(document_.Image().At(0, 0), 0xFF000002u) << "the state after change 2";
    EXPECT_FALSE(document_.Undo());
}

TEST_F(DocumentTest, RedoAfterUndoBringsBackTheExactPixelsWithAlpha)
{
    document_.Open(folder_.File("picture.bmp"));
    Image changed = Picture(2);
    document_.Apply([&](Image& image) { image = changed; });
    ASSERT_TRUE(document_.Undo());
    ASSERT_TRUE(ImagesEqual(Picture(1), document_.Image()));
    document_.Save();
    ASSERT_FALSE(document_.Modified());

    EXPECT_TRUE(document_.Redo());
    EXPECT_TRUE(ImagesEqual(changed, document_.Image())) << "alpha included";
    EXPECT_TRUE(document_.Modified()) << "the redone change is not on disk";
    EXPECT_EQ(document_.History().Count(), 1);
    EXPECT_EQ(document_.History().RedoCount(), 0);
    EXPECT_EQ(Snapshots(), QStringList({"AAAA-BBBB-CCCC-DDDD-1.bmp"}));
    EXPECT_FALSE(document_.Redo());

    // Back and forth again, through the same files.
    EXPECT_TRUE(document_.Undo());
    EXPECT_TRUE(ImagesEqual(Picture(1), document_.Image()));
    EXPECT_TRUE(document_.Redo());
    EXPECT_TRUE(ImagesEqual(changed, document_.Image()));
}

TEST_F(DocumentTest, ANewCommandForgetsWhatCouldBeRedone)
{
    document_.Open(folder_.File("picture.bmp"));
    for (unsigned change = 1; change <= 3; ++change)
        Mark(document_, change);
    ASSERT_TRUE(document_.Undo());
    ASSERT_TRUE(document_.Undo());
    ASSERT_EQ(document_.History().RedoCount(), 2);
    Mark(document_, 9);
    EXPECT_EQ(document_.History().RedoCount(), 0);
    EXPECT_FALSE(document_.Redo());
    EXPECT_EQ(document_.Image().At(0, 0), 0xFF000009u);
    EXPECT_EQ(Snapshots(), QStringList({"AAAA-BBBB-CCCC-DDDD-1.bmp", "AAAA-BBBB-CCCC-DDDD-2.bmp"}));
    ASSERT_TRUE(document_.Undo());
    EXPECT_EQ(document_.Image().At(0, 0), 0xFF000001u);
}

// Ten steps in all: twelve changes keep ten, and undoing them all leaves ten to redo, each
// bringing back the next state in order.
TEST_F(DocumentTest, TheTenStepsCountBothWays)
{
    document_.Open(folder_.File("picture.bmp"));
    for (unsigned change = 1; change <= 12; ++change)
        Mark(document_, change);
    for (int undone = 1; undone <= 4; ++undone) {
        ASSERT_TRUE(document_.Undo());
        EXPECT_EQ(document_.History().Count() + document_.History().RedoCount(), 10);
    }
    EXPECT_EQ(Snapshots().size(), 10);
    while (document_.Undo()) {
    }
    EXPECT_EQ(document_.History().RedoCount(), 10);
    EXPECT_EQ(document_.Image().At(0, 0), 0xFF000002u);
    for (unsigned state = 3; state <= 12; ++state) {
        ASSERT_TRUE(document_.Redo());
        EXPECT_EQ(document_.Image().At(0, 0), 0xFF000000u | state);
    }
    EXPECT_FALSE(document_.Redo());
    EXPECT_EQ(document_.History().Count(), 10);
    EXPECT_EQ(Snapshots().size(), 10);
}

TEST_F(DocumentTest, AnUnreadableRedoSnapshotLeavesEverythingAsItWas)
{
    document_.Open(folder_.File("picture.bmp"));
    Mark(document_, 1);
    Mark(document_, 2);
    ASSERT_TRUE(document_.Undo());
    document_.History().WaitForSnapshot();
    ASSERT_TRUE(QFile::remove(document_.History().RedoSnapshotPath(1)));
    EXPECT_THROW(document_.Redo(), imaging::Error);
    EXPECT_EQ(document_.History().Count(), 1);
    EXPECT_EQ(document_.History().RedoCount(), 1);
    EXPECT_EQ(document_.Image().At(0, 0), 0xFF000001u);
    EXPECT_TRUE(document_.Undo()) << "the undo side is whole";
}

TEST_F(DocumentTest, OpenEmptiesTheHistory)
{
    document_.Open(folder_.File("picture.bmp"));
    Mark(document_, 1);
    Mark(document_, 2);
    ASSERT_TRUE(document_.Undo());
    ASSERT_TRUE(imaging::SaveImageFile(Picture(2), Native(folder_.File("second.bmp"))));
    document_.Open(folder_.File("second.bmp"));
    EXPECT_EQ(document_.History().Count(), 0);
    EXPECT_EQ(document_.History().RedoCount(), 0);
    EXPECT_FALSE(document_.Redo());
    EXPECT_TRUE(Snapshots().isEmpty());
    EXPECT_FALSE(document_.Modified());
    Mark(document_, 3);
    EXPECT_EQ(document_.History().Count(), 1);
}

TEST_F(DocumentTest, AFileThatCannotBeOpenedChangesNothing)
{
    document_.Open(folder_.File("picture.bmp"));
    Mark(document_, 1);
    WriteBytes(folder_.File("broken.bmp"), "BM broken");
    EXPECT_THROW(document_.Open(folder_.File("broken.bmp")), imaging::Error);
    EXPECT_EQ(document_.ImagePath(), folder_.File("picture.bmp"));
    EXPECT_EQ(document_.Image().At(0, 0), 0xFF000001u);
    EXPECT_TRUE(document_.Modified());
    EXPECT_EQ(document_.History().Count(), 1);
}

// The state before a change is kept in memory until its snapshot is on disk, so a snapshot that
// cannot be written is reported once and the step can still be undone and redone exactly.
TEST_F(DocumentTest, ASnapshotThatCannotBeWrittenIsReportedAndLosesNoStep)
{
    struct Case {
        const char* name;
        std::function<void(const QString& snapshot)> breakTemp;
    };
    const Case cases[] = {
        {"Temp is gone", [this](const QString&) { ASSERT_TRUE(QDir(Temp()).removeRecursively()); }},
        {"the disk is full",
         [](const QString& snapshot) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), snapshot)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(folder_.Path()).mkpath("Temp"));
        document_.Open(folder_.File("picture.bmp"));
        c.breakTemp(document_.History().SnapshotPath(1));
        const Image changed = Picture(2);
        document_.Apply([&](Image& image) { image = changed; });
        EXPECT_TRUE(ImagesEqual(changed, document_.Image())) << "the change is made at once";
        EXPECT_TRUE(document_.Modified());

        document_.History().WaitForSnapshot();
        const std::string failure = document_.TakeSnapshotFailure();
        EXPECT_NE(failure.find("Cannot create file"), std::string::npos) << failure;
        EXPECT_EQ(document_.TakeSnapshotFailure(), "") << "reported once";
        EXPECT_EQ(document_.History().Count(), 1);

        ASSERT_TRUE(document_.Undo());
        EXPECT_TRUE(ImagesEqual(Picture(1), document_.Image())) << "alpha included";
        ASSERT_TRUE(document_.Redo());
        EXPECT_TRUE(ImagesEqual(changed, document_.Image()));
        ASSERT_TRUE(document_.Undo());
        EXPECT_TRUE(ImagesEqual(Picture(1), document_.Image()));
        EXPECT_FALSE(document_.Undo());
    }
}

// While a step held in memory still cannot be written, the next change is refused before it
// changes anything; once it can, both steps reach disk in order.
TEST_F(DocumentTest, ANewChangeWaitsForTheHeldStepToReachDisk)
{
    document_.Open(folder_.File("picture.bmp"));
    ASSERT_TRUE(QDir(Temp()).removeRecursively());
    Mark(document_, 1);
    document_.History().WaitForSnapshot();
    EXPECT_FALSE(document_.TakeSnapshotFailure().empty());

    bool changed = false;
    EXPECT_THROW(document_.Apply([&](Image&) { changed = true; }), imaging::Error);
    EXPECT_FALSE(changed);
    EXPECT_EQ(document_.Image().At(0, 0), 0xFF000001u);
    EXPECT_EQ(document_.History().Count(), 1);

    ASSERT_TRUE(QDir(folder_.Path()).mkdir("Temp"));
    Mark(document_, 2);
    EXPECT_EQ(Snapshots(), QStringList({"AAAA-BBBB-CCCC-DDDD-1.bmp", "AAAA-BBBB-CCCC-DDDD-2.bmp"}));
    EXPECT_TRUE(ImagesEqual(Picture(1), imaging::ReadImageFile(Native(document_.History().SnapshotPath(1)))));
    EXPECT_EQ(imaging::ReadImageFile(Native(document_.History().SnapshotPath(2))).At(0, 0), 0xFF000001u);
    ASSERT_TRUE(document_.Undo());
    ASSERT_TRUE(document_.Undo());
    EXPECT_TRUE(ImagesEqual(Picture(1), document_.Image()));
}

// Undo straight after a change on a picture large enough that its snapshot is still being
// written: Undo takes the snapshot only once it is complete, so the pixels come back exactly.
TEST_F(DocumentTest, UndoStraightAfterAChangeOnALargePictureRestoresItExactly)
{
    Image large = testing_support::PatternImage(3000, 2000, 5);
    for (std::size_t i = 0; i < large.PixelCount(); i += 7)
        large.Pixels()[i] &= 0x7FFFFFFF;
    ASSERT_TRUE(imaging::SaveImageFile(large, Native(folder_.File("large.bmp"))));
    document_.Open(folder_.File("large.bmp"));
    for (int round = 0; round < 3; ++round) {
        document_.Apply([](Image& image) {
            for (imaging::Pixel& p : image.Pixels())
                p ^= 0x00FFFFFF;
        });
        ASSERT_TRUE(document_.Undo());
        ASSERT_TRUE(ImagesEqual(large, document_.Image())) << "round " << round;
        ASSERT_TRUE(document_.Redo());
        ASSERT_TRUE(document_.Undo());
        ASSERT_TRUE(ImagesEqual(large, document_.Image())) << "round " << round << " after redo";
    }
    EXPECT_EQ(document_.TakeSnapshotFailure(), "");
}

// Once a change's snapshot is on disk, the copy of the picture the next change keeps is made in
// the background. Whatever comes between (waiting or not, undo, redo, opening another picture, a
// change of size), every step must still bring back exactly the state before it.
TEST_F(DocumentTest, EveryStepRestoresExactlyHoweverCommandsUndoAndOpenInterleave)
{
    ASSERT_TRUE(imaging::SaveImageFile(Picture(2), Native(folder_.File("other.bmp"))));
    // c: a change (every third one grows the picture), w: the background work ends and is taken
    // in, u: undo, r: redo, o: the other picture is opened.
    const char* const scripts[] = {"cwcwcwuuu", "ccccuuuu", "cwcucwuu", "cwurcwuu", "cwcwucwcwuuu",
                                   "cwocwuc", "cwcuwrwcwuuu", "cwcwcwcwcwcwcwcwcwcwcwcwuuuuuuuuuu"};
    for (const char* script : scripts) {
        document_.Open(folder_.File("picture.bmp"));
        std::vector<Image> undo{};
        std::vector<Image> redo{};
        Image current = Picture(1);
        unsigned number = 0;
        for (const char* step = script; *step != '\0'; ++step) {
            const std::string where = std::string(script) + " at " + std::to_string(step - script);
            switch (*step) {
            case 'c': {
                ++number;
                const bool grow = number % 3 == 0;
                const auto change = [number, grow](Image& image) {
                    if (grow) {
                        Image larger(image.Width() + 1, image.Height(), 0xFF123456u);
                        for (int y = 0; y < image.Height(); ++y)
                            for (int x = 0; x < image.Width(); ++x)
                                larger.At(x, y) = image.At(x, y);
                        image = std::move(larger);
                    }
                    image.At(0, 0) = 0x80000000u | number;
                };
                undo.push_back(current);
                if (undo.size() > 10)
                    undo.erase(undo.begin());
                redo.clear();
                change(current);
                document_.Apply(change);
                break;
            }
            case 'w':
                document_.History().WaitForSnapshot();
                ASSERT_EQ(document_.TakeSnapshotFailure(), "") << where;
                break;
            case 'u':
                ASSERT_TRUE(document_.Undo()) << where;
                redo.push_back(std::exchange(current, undo.back()));
                undo.pop_back();
                break;
            case 'r':
                ASSERT_TRUE(document_.Redo()) << where;
                undo.push_back(std::exchange(current, redo.back()));
                redo.pop_back();
                break;
            case 'o':
                document_.Open(folder_.File("other.bmp"));
                current = Picture(2);
                undo.clear();
                redo.clear();
                break;
            }
            ASSERT_TRUE(ImagesEqual(current, document_.Image())) << where;
            ASSERT_EQ(document_.History().Count(), int(undo.size())) << where;
        }
    }
}

TEST_F(DocumentTest, AnUnreadableSnapshotLeavesEverythingAsItWas)
{
    document_.Open(folder_.File("picture.bmp"));
    Mark(document_, 1);
    Mark(document_, 2);
    document_.History().WaitForSnapshot();
    ASSERT_TRUE(QFile::remove(document_.History().SnapshotPath(2)));
    EXPECT_THROW(document_.Undo(), imaging::Error);
    EXPECT_EQ(document_.History().Count(), 2);
    EXPECT_EQ(document_.Image().At(0, 0), 0xFF000002u);
}

TEST_F(DocumentTest, TwoRunsNeverTouchEachOthersSnapshots)
{
    Document other(folder_.File("Temp"), QStringLiteral("1111-2222-3333-4444"));
    document_.Open(folder_.File("picture.bmp"));
    other.Open(folder_.File("picture.bmp"));
    Mark(document_, 1);
    Mark(other, 7);
    Mark(other, 8);
    other.History().WaitForSnapshot();
    ASSERT_TRUE(QDir(Temp()).mkdir("AAAA-BBBB-CCCC-DDDD-folder.d"));
    WriteBytes(Temp() + "AAAA-BBBB-CCCC-DDDD-left.tmp", "leftover of this run");

    document_.DeleteUndoSnapshots();
    EXPECT_EQ(Snapshots(), QStringList({"1111-2222-3333-4444-1.bmp", "1111-2222-3333-4444-2.bmp"}));
    EXPECT_TRUE(QFileInfo(Temp() + "AAAA-BBBB-CCCC-DDDD-folder.d").isDir());
    EXPECT_TRUE(other.Undo());
    EXPECT_EQ(other.Image().At(0, 0), 0xFF000007u);
}

TEST_F(DocumentTest, SavingWritesThePathAndAFailureKeepsTheDocumentChanged)
{
    document_.Open(folder_.File("picture.bmp"));
    Mark(document_, 5);
    document_.SetImagePath(folder_.File("missing/picture.bmp"));
    EXPECT_THROW(document_.Save(), imaging::Error);
    EXPECT_TRUE(document_.Modified());

    document_.SetImagePath(folder_.File("picture.bmp"));
    document_.Save();
    EXPECT_FALSE(document_.Modified());
    EXPECT_EQ(imaging::ReadImageFile(Native(folder_.File("picture.bmp"))).At(0, 0), 0xFF000005u);

    // An extension without a writer writes nothing and still counts as saved.
    Mark(document_, 6);
    document_.SetImagePath(folder_.File("picture.ico"));
    document_.Save();
    EXPECT_FALSE(document_.Modified());
    EXPECT_FALSE(QFile::exists(folder_.File("picture.ico")));
}

// Save (and so Save and Exit) over files a save must respect; the rows run as an ordinary user.
TEST_F(DocumentTest, SavesKeepWhatTheFileIsAndSayWhyTheyFail)
{
    ASSERT_EQ(::chmod(QFile::encodeName(folder_.Path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder_.File("picture.bmp")).constData(), 0644), 0);
    const QString temp = folder_.File("Temp");
    const QString picture = folder_.File("picture.bmp");
    testing_support::ExpectSavesKeepWhatTheFileIs(
        [&](const std::string& path) {
            try {
                Document document(temp, QStringLiteral("EEEE-FFFF-0000-1111"));
                document.Open(picture);
                document.SetImagePath(QFile::decodeName(path.c_str()));
                document.Save();
                return std::string(document.Modified() ? "saved, but still changed" : "saved");
            } catch (const imaging::Error& e) {
                return std::string(e.what());
            }
        },
        ReadBytes(picture), ".bmp");
}

}  // namespace
