// The "Image" panel against a real engine: inserting and updating pictures with their attributes,
// the picture dialog and the values the state tick shows.

#include "common/interface_texts.h"
#include "engine_fixture.h"
#include "html/call_state.h"
#include "html/document_files.h"
#include "html/dom_helpers.h"
#include "html/image_commands.h"
#include "html/panels/image_panel.h"
#include "html/picture_dialog.h"
#include "support/qt_printers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

namespace {

class ImagesTest : public html_test::FileChooserPanelFixture<html::ImagePanel> {
protected:
    // A small real picture in the pictures folder.
    QString Picture(const QString& name)
    {
        // A 4 by 3 picture filled red is enough for the engine to load and display, and no test
        // here checks its size or colour.
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = pictures_.File(name);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void; a failed save is still reported and the path is still returned.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // Stands for the user choosing a file: the path is stored first so that the chooser opened by
    // the click returns it. An empty path is what the tests use as a cancelled choice.
    void Choose(const QString& path)
    {
        answer_ = path;
        panel_.SelectImageFile()->click();
    }

    QString Attribute(const QString& uid, const QString& name)
    {
        // Reads one attribute of the element with the given uid through the engine, as text, so
        // numbers such as hspace come back as strings like "10".
        return Call("elementAttribute", {uid, name}).toString();
    }

    // Counts the elements that match a CSS selector; the insert tests use it to prove exactly one
    // picture went in rather than one per click.
    int Count(const QString& selector) { return Call("elementsBySelector", {selector}).toList().size(); }

    // Folder for the pictures made by Picture, kept apart from the fixture's work_ folder, which
    // the tests expect the chooser to open in.
    testing_support::TempFolder pictures_;
};

// One insert scenario: the file to choose, the alt text, the alignment combo index and spacings
// set in the panel, and the align attribute expected back.
struct InsertCase {
    const char* file;
    const char* alt;
    // Setting index -1 leaves the combo with no current item, and the row then expects an empty
    // align attribute.
    int alignIndex;  // -1: no alignment chosen
    int hspace;
    int vspace;
    const char* align;  // written
};

// Indexes follow the order Left, Right, Top, Middle, Bottom, so 3 gives "Middle" and 4 gives
// "Bottom". The third row checks that quotes, angle brackets and an ampersand in the alt text come
// back unchanged. The last row checks that '#', '%' and '?' in a file name survive the trip to a
// file address and back.
const InsertCase kInsertCases[] = {
    {"sun.png", "The sun", 3, 10, 0, "Middle"},
    {"sun.png", "", -1, 0, 100, ""},
    {"left.png", "a \"quoted\" <hint> & more", 0, 100, 5, "Left"},
    {"bottom.png", "x", 4, 1, 2, "Bottom"},
    // Characters that mean something in an address still name the file.
    {"odd #1 100% ?.png", "odd", 1, 0, 0, "Right"},
};

TEST_F(ImagesTest, InsertImagePutsThePictureAtTheCaretWithItsSettingsAndSelectsIt)
{
    // Each row refills the document, so the count of one picture and the markup checks see only
    // that row's insertion.
    for (const InsertCase& row : kInsertCases) {
        SCOPED_TRACE(row.file);
        Fill("<p id=\"p\">ab</p>");
        // Offset 1 in "ab" puts the caret between the two letters, which the startsWith and
        // endsWith checks on the markup confirm.
        Call("setCaret", {Uid("#p"), 1});
        const QString path = Picture(QString::fromUtf8(row.file));
        Choose(path);
        // The entry shows only the file name while the button's tooltip keeps the full path that
        // the insert uses.
        EXPECT_EQ(panel_.ImageSrc()->text(), QString::fromUtf8(row.file));
        EXPECT_EQ(panel_.SelectImageFile()->toolTip(), path);
        panel_.ImageHint()->setText(QString::fromUtf8(row.alt));
        panel_.ImageAlign()->setCurrentIndex(row.alignIndex);
        panel_.hspace()->setValue(row.hspace);
        panel_.vspace()->setValue(row.vspace);

        panel_.InsertImageBtn()->trigger();

        ASSERT_EQ(Count("img"), 1) << Markup().toStdString();
        const QString image = Uid("#p > img");
        ASSERT_FALSE(image.isEmpty()) << Markup().toStdString();
        // The engine reports the src as a file address; CleanUrl turns it back into the local
        // path, so the comparison also works for the row whose name has '#' and '%'.
        EXPECT_EQ(html::CleanUrl(Attribute(image, "src")), path);
        EXPECT_EQ(Attribute(image, "alt"), QString::fromUtf8(row.alt));
        EXPECT_EQ(Attribute(image, "align"), QString::fromUtf8(row.align));
        // Spacings are written even when zero: the second row expects hspace "0" next to vspace
        // "100".
        EXPECT_EQ(Attribute(image, "hspace"), QString::number(row.hspace));
        EXPECT_EQ(Attribute(image, "vspace"), QString::number(row.vspace));
        // At the caret: between the two letters.
        const QString markup = Markup();
        EXPECT_TRUE(markup.startsWith("<p id=\"p\">a<img ")) << markup.toStdString();
        EXPECT_TRUE(markup.endsWith(">b</p>")) << markup.toStdString();
        // Selected as an object afterwards, so "Update Image" applies to it.
        EXPECT_EQ(html::SelectionType(*engine_), "Control");
        EXPECT_EQ(html::GetSelectedControl(*engine_, "IMG"), image);
        // Loading is asynchronous: the first call covers a picture that has already loaded, and
        // qWaitFor polls up to its default timeout of five seconds otherwise.
        EXPECT_TRUE(Call("pictureLoaded", {image}).toBool() || QTest::qWaitFor([&] {
            return Call("pictureLoaded", {image}).toBool();
        })) << "the picture does not display";
    }
}

// With no file chosen the panel has no picture, so the trigger must leave the document as it was,
// even with an alt text typed in.
TEST_F(ImagesTest, InsertImageWithNoPictureChosenDoesNothing)
{
    Fill("<p id=\"p\">ab</p>");
    Call("setCaret", {Uid("#p"), 1});
    panel_.ImageHint()->setText("hint");
    panel_.InsertImageBtn()->trigger();
    EXPECT_EQ(Markup(), "<p id=\"p\">ab</p>");
}

// With a picture selected as an object, the same button replaces it instead of inserting a second
// one.
TEST_F(ImagesTest, UpdateImageReplacesTheImageSelectedAsAnObject)
{
    const QString old = Picture("old.png");
    Fill(QString("<p id=\"p\">x<img id=\"old\" src=\"%1\" alt=\"old\" align=\"left\" hspace=\"3\">y</p><p>z</p>")
             .arg(old));
    // A click on the picture selects it as an object, as the user does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Call("pictureLoaded", {Uid("#old")}).toBool(); }));
    // PointIn gives a point inside the picture, and clicking there selects it as an object the way
    // a user does.
    Click(PointIn(Uid("#old")));
    ASSERT_EQ(html::GetSelectedControl(*engine_, "IMG"), Uid("#old"));

    const QString path = Picture("new.png");
    Choose(path);
    panel_.ImageHint()->setText("new");
    // Index 2 is "Top" in the alignment order.
    panel_.ImageAlign()->setCurrentIndex(2);
    panel_.hspace()->setValue(7);
    panel_.InsertImageBtn()->trigger();

    // Still one picture: the old one is replaced, not kept next to the new one.
    ASSERT_EQ(Count("img"), 1) << Markup().toStdString();
    const QString image = Uid("img");
    EXPECT_EQ(html::CleanUrl(Attribute(image, "src")), path);
    EXPECT_EQ(Attribute(image, "alt"), "new");
    EXPECT_EQ(Attribute(image, "align"), "Top");
    EXPECT_EQ(Attribute(image, "hspace"), "7");
    // The old picture had no vspace and the panel's spin box stayed at 0, so the update writes
    // every attribute from the panel, not only the changed ones.
    EXPECT_EQ(Attribute(image, "vspace"), "0");
    const QString markup = Markup();
    EXPECT_TRUE(markup.startsWith("<p id=\"p\">x<img ")) << markup.toStdString();
    // The text around the picture and the following paragraph stay untouched.
    EXPECT_TRUE(markup.endsWith(">y</p><p>z</p>")) << markup.toStdString();
    EXPECT_EQ(html::GetSelectedControl(*engine_, "IMG"), image);
}

// The catalogue renames two items of the alignment list, yet the attribute must still be the
// untranslated name, because the value is taken by index and not from the shown text.
TEST_F(ImagesTest, ATranslatedAlignmentListStillWritesTheDesignName)
{
    testing_support::TempFolder catalogue;
    // The catalogue is plain "key=value" lines; only Middle and Left are given, and only index 3
    // is checked.
    testing_support::WriteBytes(catalogue.File("Editor.res"), "Middle=Mitte\nLeft=Links\n");
    common::LoadInterfaceTexts(common::text_profiles::kHtml, catalogue.Path());
    common::TranslateComponent(&panel_);
    // The texts are freed right after translating; the panel keeps the translated items, as the
    // next assertion shows.
    common::FreeInterfaceTexts();
    ASSERT_EQ(panel_.ImageAlign()->itemText(3), "Mitte");

    Fill("<p id=\"p\">ab</p>");
    Call("setCaret", {Uid("#p"), 1});
    Choose(Picture("sun.png"));
    panel_.ImageAlign()->setCurrentIndex(3);
    panel_.InsertImageBtn()->trigger();
    ASSERT_EQ(Count("img"), 1);
    EXPECT_EQ(Attribute(Uid("img"), "align"), "Middle");
}

// Two openings of the chooser: the first picks a file, the second is cancelled. Both must start in
// the work folder, and the cancel must leave the first choice in place.
TEST_F(ImagesTest, ThePictureChoiceStartsInTheWorkFolderAndACancelKeepsTheChoice)
{
    const QString path = Picture("sun.png");
    Choose(path);
    Choose(QString());
    // startFolders_ gets one entry per opening, so two entries prove the chooser opened twice.
    EXPECT_EQ(startFolders_, QStringList({work_.Path(), work_.Path()}));
    EXPECT_EQ(panel_.SelectImageFile()->toolTip(), path);
    EXPECT_EQ(panel_.ImageSrc()->text(), "sun.png");
}

// A panel never bound to an engine has a picture set directly, yet triggering it must not touch
// the fixture's document.
TEST_F(ImagesTest, AnUnboundPanelDoesNothing)
{
    html::ImagePanel unbound;
    unbound.SetPictureFile(Picture("sun.png"));
    Fill("<p id=\"p\">ab</p>");
    unbound.InsertImageBtn()->trigger();
    EXPECT_EQ(Markup(), "<p id=\"p\">ab</p>");
}

TEST_F(ImagesTest, TheTickShowsAPicturesValuesInThePanel)
{
    const QString path = Picture("shown.png");
    // Alignment text as found in the document and the combo index expected for it. Matching
    // ignores case ("middle", "BOTTOM"), and unknown or empty text gives -1.
    struct Row {
        const char* align;
        int index;
    } rows[] = {{"middle", 3}, {"BOTTOM", 4}, {"Left", 0}, {"center", -1}, {"", -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.align);
        // Index 1 is set before each row, so an expected -1 proves ShowImage cleared the combo
        // rather than leaving the previous choice.
        panel_.ImageAlign()->setCurrentIndex(1);
        Fill(QString("<img id=\"i\" src=\"%1\" alt=\"Shown\" align=\"%2\" hspace=\"12\" vspace=\"x\">")
                 .arg(html::FileAddress(path), QString::fromLatin1(row.align)));
        panel_.ShowImage(Uid("#i"));
        EXPECT_EQ(panel_.ImageHint()->text(), "Shown");
        EXPECT_EQ(panel_.ImageAlign()->currentIndex(), row.index);
        if (row.index < 0) {
            EXPECT_EQ(panel_.ImageAlign()->currentText(), "");
        }
        EXPECT_EQ(panel_.SelectImageFile()->toolTip(), path);
        EXPECT_EQ(panel_.ImageSrc()->text(), "shown.png");
        EXPECT_EQ(panel_.hspace()->value(), 12);
        // vspace is "x" in the markup, which is not a number, and the spin box shows 0 for it.
        EXPECT_EQ(panel_.vspace()->value(), 0);
    }
    // The updating flag only switches the button's caption between its two forms.
    panel_.SetUpdating(true);
    EXPECT_EQ(panel_.InsertImageBtn()->text(), "Update Image");
    panel_.SetUpdating(false);
    EXPECT_EQ(panel_.InsertImageBtn()->text(), "Insert Image");
}

// ---- rules and the dialog ----

TEST(ImageRulesTest, TheAlignmentIsTakenByIndexOnlyWhenTheListShowsAText)
{
    // This list fixes the meaning of every alignment index used in the panel tests above.
    EXPECT_EQ(html::ImageAlignNames(), QStringList({"Left", "Right", "Top", "Middle", "Bottom"}));
    EXPECT_EQ(html::ImageAlignValue(3, true), "Middle");
    EXPECT_EQ(html::ImageAlignValue(0, true), "Left");
    // With the second argument false no name is returned even for a valid index. Indexes -1 and 5,
    // outside the five names, also give an empty result.
    EXPECT_EQ(html::ImageAlignValue(3, false), "");
    EXPECT_EQ(html::ImageAlignValue(-1, true), "");
    EXPECT_EQ(html::ImageAlignValue(5, true), "");
}

// Absolute local paths become file URLs with reserved characters percent-encoded (space to %20,
// '#' to %23, '%' to %25). Addresses that already have a scheme and relative names are returned
// unchanged, and empty stays empty.
TEST(ImageRulesTest, LocalPathsBecomeFileAddressesAndOthersStay)
{
    const struct {
        const char* in;
        const char* out;
    } rows[] = {
        {"/tmp/sun.png", "file:///tmp/sun.png"},
        {"/tmp/a b/#1 100%.png", "file:///tmp/a%20b/%231%20100%25.png"},
        {"http://example.com/x.png", "http://example.com/x.png"},
        {"file:///tmp/x.png", "file:///tmp/x.png"},
        {"sun.png", "sun.png"},
        {"", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(html::FileAddress(QString::fromUtf8(row.in)), QString::fromUtf8(row.out)) << row.in;
        // What the engine reads back cleans to the path again.
        if (row.in[0] == '/') {
            EXPECT_EQ(html::CleanUrl(html::FileAddress(QString::fromUtf8(row.in))), QString::fromUtf8(row.in));
        }
    }
}

TEST(PictureDialogTest, TheFilterPairsBecomeQtNameFilters)
{
    // Each "description|patterns" pair becomes "description (patterns)", with ';' between patterns
    // turned into spaces.
    EXPECT_EQ(html::DialogNameFilters(QString::fromLatin1(html::kPictureDialogFilter)),
              QStringList({"All (*.jpg *.jpeg *.gif *.png)", "JPEG Image File (*.jpg)", "JPEG Image File (*.jpeg)",
                           "CompuServe Graphics Interchange (*.gif)", "Portable Network Graphics (*.png)"}));
    EXPECT_EQ(html::DialogNameFilters(QString::fromLatin1(html::kHtmlDialogFilter)),
              QStringList({"HTML Files (*.htm *html)"}));
    // A translated description keeps its own words; an unpaired tail is dropped.
    EXPECT_EQ(html::DialogNameFilters("Bilder|*.png;*.gif|Rest"), QStringList({"Bilder (*.png *.gif)"}));
    // An empty filter string gives no filters at all.
    EXPECT_EQ(html::DialogNameFilters(""), QStringList());
}

// A 400 by 200 picture checks that the preview scales while keeping the aspect ratio. A file
// holding text instead of picture data checks that an unreadable file clears the preview.
TEST(PictureDialogTest, TheDialogStartsInTheFolderAndPreviewsTheCurrentPicture)
{
    testing_support::TempFolder folder;
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(folder.File("wide.png"), "PNG"));
    testing_support::WriteBytes(folder.File("broken.png"), "not a picture");

    const std::unique_ptr<QFileDialog> dialog =
        html::MakePictureDialog(nullptr, folder.Path(), QString::fromLatin1(html::kPictureDialogFilter));
    EXPECT_EQ(dialog->objectName(), "PictureDialog");
    // A non-native dialog is a Qt widget tree, which is what lets findChild reach the preview
    // label below.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    // Both sides are made canonical so that a temporary folder reached through a symbolic link
    // still compares equal.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder.Path()).canonicalPath());
    EXPECT_EQ(dialog->nameFilters().size(), 5);
    auto* preview = dialog->findChild<QLabel*>("PicturePreview");
    ASSERT_NE(preview, nullptr);

    // Emitting currentChanged drives the preview without any user input.
    emit dialog->currentChanged(folder.File("wide.png"));
    const QPixmap shown = preview->pixmap();
    ASSERT_FALSE(shown.isNull());
    // The 2:1 picture fits the preview square by width: the side length by half of it.
    EXPECT_EQ(shown.size(), QSize(html::kPicturePreviewSide, html::kPicturePreviewSide / 2));
    // A pixel near the corner is still blue, so the picture is scaled, not cropped or padded with
    // another colour.
    EXPECT_EQ(shown.toImage().pixelColor(5, 5), QColor(Qt::blue));

    // A non-picture file, a folder and a missing file each clear the preview. They follow the wide
    // picture, so a preview that was simply left in place would fail.
    for (const QString& other : {folder.File("broken.png"), folder.Path(), folder.File("missing.png")}) {
        emit dialog->currentChanged(other);
        EXPECT_TRUE(preview->pixmap().isNull()) << other.toStdString();
    }

    // The HTML dialog is built the same way, with its own object name and filter, and no preview
    // is looked for.
    const std::unique_ptr<QFileDialog> html =
        html::MakeHtmlFileDialog(nullptr, folder.Path(), QString::fromLatin1(html::kHtmlDialogFilter));
    EXPECT_EQ(html->objectName(), "OpenDialog");
    EXPECT_EQ(html->fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(html->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(html->nameFilters(), QStringList({"HTML Files (*.htm *html)"}));
}

}  // namespace
