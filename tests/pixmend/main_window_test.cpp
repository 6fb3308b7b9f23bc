// The image editor's main window, worked through its real menus, toolbars and dialogs.

#include "common/interface_texts.h"
#include "imaging/formats.h"
#include "pixmend/document.h"
#include "pixmend/image_view.h"
#include "pixmend/preview_view.h"
#include "imaging/operations/brightness_contrast.h"
#include "imaging/resampling/resample.h"
#include "pixmend/main_window.h"
#include "pixmend/picture_loader.h"
#include "imaging/read_control.h"
#include "imaging/operations/colour_effects.h"
#include "imaging/operations/geometry.h"
#include "window_fixture.h"
#include "support/convolution_cases.h"
#include "support/image_compare.h"
#include "support/message_box_answers.h"
#include "support/qt_printers.h"
#include "support/test_files.h"
#include "support/window_controls.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using imaging::Image;
using pixmend::TForm1;
using testing_support::AnswerNextMessageBox;
using testing_support::ClickButton;
using testing_support::Find;
using testing_support::ImagesEqual;
using testing_support::OnNextModal;
using testing_support::Press;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

// Turns a Qt path into the byte string the imaging functions take, using QFile::encodeName so the
// name is encoded the way Qt itself would write it to disk.
std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Each test gets a new temporary folder holding picture.bmp, and builds its own windows on it with
// Start.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A 64 x 48 pattern. Most tests open it and compare against picture_, so it has to be on
        // disk before any window starts.
        picture_ = testing_support::PatternImage(64, 48, 3);
        ASSERT_TRUE(imaging::SaveImageFile(picture_, Native(folder_.File("picture.bmp"))));
    }
    // Catalogue texts loaded by one test stay loaded until freed; freeing them here keeps a
    // catalogue from translating the windows of the next test.
    void TearDown() override { common::FreeInterfaceTexts(); }

    // Builds the window on image with the test folder and translates it. It then sizes and shows
    // it, and waits until it is exposed and its picture has opened, so a test can read the
    // document straight away.
    std::unique_ptr<TForm1> Start(const QString& image, QSize size = QSize(1000, 700))
    {
        auto window = std::make_unique<TForm1>(image, folder_.Path());
        common::TranslateComponent(window.get());
        // Comes after TranslateComponent, so it runs on captions that are already translated.
        window->AfterTranslation();
        window->resize(size);
        window->show();
        // EXPECT rather than ASSERT, since gtest's fatal assertions only compile in functions
        // returning void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The picture is opened by the loader, so without this wait the document could still be
        // empty when the test begins.
        pixmend_test::WaitForOpen(*window);
        return window;
    }

    // Keys reach a window's shortcuts once it is the active window again, as after a dialog.
    static void Keys(TForm1& window, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        QTest::keyClick(&window, key, modifiers);
    }

    // The status label's full text, leading spaces included, e.g. "  Image: picture.bmp" once
    // picture.bmp is open.
    QString Status(TForm1& window) { return Find<QLabel>(window, "StatusText")->text(); }
    // The snapshot files once the one window writes in the background is complete.
    QStringList Snapshots(const TForm1& window) const
    {
        // Lets the pending background write finish first, so a half-written snapshot is neither
        // counted nor missed.
        window.document().History().WaitForSnapshot();
        return QDir(folder_.File("Temp")).entryList(QDir::Files);
    }

    // The window keeps imgedit.ini, imgedit.res and its Temp snapshot folder here, and the Open
    // dialog starts here.
    TempFolder folder_;
    Image picture_;
};

TEST_F(MainWindowTest, WithoutAnImageNothingRunsAndClosingAsksNothing)
{
    // The path does not exist, so the window comes up with no picture at all.
    auto window = Start(folder_.File("does-not-exist.png"));
    EXPECT_EQ(Status(*window), "  Image: (none)");
    EXPECT_FALSE(Find(*window, "UndoBtn")->isEnabled());
    EXPECT_FALSE(Find(*window, "MenuUndo")->isEnabled());
    // Pressing every command on an empty window must neither load nor change anything, nor leave a
    // snapshot.
    for (const char* name : {"FlipBtn", "RotateBtn", "BlurBtn", "SaveBtn", "UndoBtn"})
        Press(*window, name);
    EXPECT_FALSE(window->document().ImageLoaded());
    EXPECT_TRUE(Snapshots(*window).isEmpty());
    // No message box answer is set up, so closing passes only if no question is asked.
    EXPECT_TRUE(window->close());
}

TEST_F(MainWindowTest, StartsWithTheImageItsSizeAndItsName)
{
    auto window = Start(folder_.File("picture.bmp"));
    EXPECT_EQ(Status(*window), "  Image: picture.bmp");
    // The size boxes show the picture's pixel size with a " px" suffix.
    EXPECT_EQ(Find<QSpinBox>(*window, "HSize")->text(), "64 px");
    EXPECT_EQ(Find<QSpinBox>(*window, "VSize")->text(), "48 px");
    EXPECT_TRUE(ImagesEqual(picture_, window->document().Image()));
    EXPECT_TRUE(Find(*window, "FitToWinButton")->isChecked());
    // The small preview fits the picture's width into 150 pixels: 150 / 64 = 2.34375 for the
    // 64-pixel-wide picture.
    EXPECT_EQ(window->findChild<pixmend::ImageView*>("ImgView321")->Scale(), 150.0 / 64);
}

// Every effect by its button and its menu item, with the pixels its reference function gives.
struct EffectCase {
    // The toolbar button that runs the effect.
    const char* button;
    // The menu item that runs the same effect.
    const char* menuItem;
    // Changes an Image in place to the pixels the window's effect must give.
    std::function<void(Image&)> reference;
};

std::vector<EffectCase> EffectCases()
{
    // The fixed effects come first; the convolution filters from the shared cases follow.
    std::vector<EffectCase> cases = {
        {"FlipBtn", "MenuFlip", imaging::Flip},
        {"MirrorBtn", "MenuMirror", imaging::Mirror},
        {"RotateBtn", "MenuRotate", imaging::RotateQuarterClockwise},
        {"InvertBtn", "MenuInvert", imaging::Invert},
        {"GrayscaleBtn", "MenuGrayscale", imaging::Grayscale},
    };
    for (const testing_support::ConvolutionCase& c : testing_support::kConvolutionCases)
        cases.push_back({c.button, c.menuItem, [&c](Image& image) {
                             image = testing_support::ReferenceConvolve(image, c.weights, c.divisor);
                         }});
    return cases;
}

// The effects one after another, once by their buttons and once by their menu items: a control
// wired to another effect gives other pixels from there on.
TEST_F(MainWindowTest, EveryEffectTakesOneStepAndUndoBringsBackTheLoadedPixels)
{
    // A fresh window for each pass, so the menu pass does not start from the button pass's
    // history.
    for (const bool byMenu : {false, true}) {
        auto window = Start(folder_.File("picture.bmp"));
        // states[0] is the loaded picture; entry k is the expected picture after k effects.
        std::vector<Image> states{picture_};
        int steps = 0;
        for (const EffectCase& effect : EffectCases()) {
            const char* control = byMenu ? effect.menuItem : effect.button;
            // Menu items are QActions that are triggered; buttons are pressed like a user would.
            if (byMenu)
                Find(*window, control)->trigger();
            else
                Press(*window, control);
            // Each expectation builds on the previous expected state, not on the window's pixels,
            // so one wrong effect makes every later comparison fail.
            Image expected = states.back();
            effect.reference(expected);
            states.push_back(expected);
            EXPECT_TRUE(ImagesEqual(expected, window->document().Image())) << control;
            // The history counts one step per effect but holds no more than ten.
            EXPECT_EQ(window->document().History().Count(), std::min(++steps, 10)) << control;
        }
        EXPECT_TRUE(window->document().Modified());
        EXPECT_EQ(Snapshots(*window).size(), 10) << "twelve and more changes keep ten snapshots";
        for (int i = 0; i < 10; ++i)
            Press(*window, "UndoBtn");
        EXPECT_FALSE(Find(*window, "UndoBtn")->isEnabled());
        // Undoing ten steps leaves any older effects applied, so the document still differs from
        // its file.
        EXPECT_TRUE(window->document().Modified());
        // With twelve effects, states holds 13 entries and states[2] is the picture after the
        // first two effects, which are the ones left applied.
        EXPECT_TRUE(ImagesEqual(states[states.size() - 11], window->document().Image()))
            << "the ten snapshots bring back the pixels from before the last ten effects";
    }

    // Undo of one step straight after loading gives the loaded pixels back exactly.
    auto fresh = Start(folder_.File("picture.bmp"));
    // Rotating a quarter turn swaps the 64 x 48 picture to 48 x 64, and the width box follows.
    Press(*fresh, "RotateBtn");
    EXPECT_EQ(fresh->document().Image().Width(), 48);
    EXPECT_EQ(Find<QSpinBox>(*fresh, "HSize")->text(), "48 px");
    // Ctrl+Z must reach the Undo shortcut, hence Keys rather than a plain key click.
    Keys(*fresh, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(ImagesEqual(picture_, fresh->document().Image()));
    EXPECT_EQ(Find<QSpinBox>(*fresh, "HSize")->text(), "64 px");
}

// Redo brings back exactly what Undo took away, refitted, through the button and both keys; a
// new command forgets it.
TEST_F(MainWindowTest, RedoBringsBackTheUndoneStateUntilANewCommand)
{
    auto window = Start(folder_.File("picture.bmp"));
    auto* view = window->findChild<pixmend::ImageView*>("ImgView");
    // Redo's enabled state is read from the toolbar button, with the menu item checked beside it
    // where it matters.
    const auto redoEnabled = [&] { return Find(*window, "RedoBtn")->isEnabled(); };
    EXPECT_FALSE(redoEnabled());
    EXPECT_FALSE(Find(*window, "MenuRedo")->isEnabled());

    Press(*window, "InvertBtn");
    Press(*window, "RotateBtn");
    // The expected pixels after Invert alone, built by flipping the low 24 bits of each pixel.
    Image inverted = picture_;
    for (imaging::Pixel& p : inverted.Pixels())
        p ^= 0x00FFFFFF;
    const Image rotated = window->document().Image();
    ASSERT_EQ(rotated.Width(), 48);
    EXPECT_FALSE(redoEnabled());

    Press(*window, "UndoBtn");
    EXPECT_TRUE(redoEnabled());
    EXPECT_TRUE(Find(*window, "MenuRedo")->isEnabled());
    Press(*window, "RedoBtn");
    EXPECT_TRUE(ImagesEqual(rotated, window->document().Image()));
    EXPECT_EQ(Find<QSpinBox>(*window, "HSize")->text(), "48 px");
    // The redone picture is 48 x 64, so the view is refitted to that size rather than kept at the
    // 64 x 48 scale.
    EXPECT_DOUBLE_EQ(view->Scale(), pixmend::FitScale(view->size(), QSize(48, 64))) << "refitted to the redone size";
    EXPECT_FALSE(redoEnabled());
    EXPECT_TRUE(Find(*window, "UndoBtn")->isEnabled());

    // Ctrl+Y and Ctrl+Shift+Z both redo.
    Keys(*window, Qt::Key_Z, Qt::ControlModifier);
    // Two undos lead back from rotated through inverted to the loaded pixels.
    Keys(*window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(ImagesEqual(picture_, window->document().Image()));
    // Ctrl+Y redoes the Invert step, and Ctrl+Shift+Z then redoes the rotation.
    Keys(*window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(ImagesEqual(inverted, window->document().Image()));
    Keys(*window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(ImagesEqual(rotated, window->document().Image()));

    Keys(*window, Qt::Key_Z, Qt::ControlModifier);
    // After one undo, Flip is a new command, so it drops the undone rotation from the redo list.
    Press(*window, "FlipBtn");
    EXPECT_FALSE(redoEnabled());
    EXPECT_FALSE(Find(*window, "MenuRedo")->isEnabled());
    const Image flipped = window->document().Image();
    Keys(*window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(ImagesEqual(flipped, window->document().Image())) << "nothing left to redo";
    // The two steps left are Invert and Flip.
    EXPECT_EQ(window->document().History().Count(), 2);
}

TEST_F(MainWindowTest, RedoSitsBesideUndoAndTheCatalogueTranslatesIt)
{
    // One key=value pair per line: the menu caption with its accelerator and the plain hint text
    // are translated separately.
    WriteBytes(folder_.File("imgedit.res"), "&Redo=&Wiederholen\nRedo=Wiederholen\n");
    // Loaded before Start, because the window is translated while it is built.
    common::LoadInterfaceTexts(common::text_profiles::kPixmend, folder_.Path());
    auto window = Start(folder_.File("picture.bmp"));
    const QList<QAction*> tools = Find<QMenu>(*window, "ToolsMenu")->actions();
    // Redo's item has to sit directly after Undo's in the Tools menu, and its button directly
    // after Undo's on the standard toolbar.
    const qsizetype undo = tools.indexOf(Find(*window, "MenuUndo"));
    ASSERT_GE(undo, 0);
    ASSERT_LT(undo + 1, tools.size());
    EXPECT_EQ(tools[undo + 1], Find(*window, "MenuRedo"));
    const QList<QAction*> standard = Find<QToolBar>(*window, "StandardToolbar")->actions();
    EXPECT_EQ(standard.indexOf(Find(*window, "RedoBtn")), standard.indexOf(Find(*window, "UndoBtn")) + 1);
    EXPECT_EQ(Find(*window, "MenuRedo")->text(), "&Wiederholen");
    EXPECT_EQ(Find(*window, "RedoBtn")->toolTip(), "Wiederholen");
}

TEST_F(MainWindowTest, TheCloseQuestionsThreeAnswers)
{
    // Each answer gets its own window, with Yes last.
    for (const char* answer : {"Cancel", "&No", "&Yes"}) {
        // picture.bmp is rewritten each pass, so every pass starts from the original file whatever
        // an earlier answer saved.
        ASSERT_TRUE(imaging::SaveImageFile(picture_, Native(folder_.File("picture.bmp"))));
        auto window = Start(folder_.File("picture.bmp"));
        Press(*window, "InvertBtn");
        QString question;
        // The answer is set up before close(), since the question comes up during it. The handler
        // records the text and clicks the button whose caption matches.
        AnswerNextMessageBox([&](QMessageBox* box) {
            question = box->text();
            for (QAbstractButton* b : box->buttons()) {
                if (b->text() == answer)
                    b->click();
            }
        });
        const bool closed = window->close();
        EXPECT_EQ(question, "Do you want to save \"picture.bmp\" file?");
        const Image onDisk = imaging::ReadImageFile(Native(folder_.File("picture.bmp")));
        if (QString(answer) == "Cancel") {
            EXPECT_FALSE(closed);
            EXPECT_TRUE(window->isVisible());
        } else {
            EXPECT_TRUE(closed) << answer;
        }
        // The file on disk still holds the original pixels unless the answer was Yes, which saves
        // the inverted picture.
        EXPECT_EQ(ImagesEqual(picture_, onDisk), QString(answer) != "&Yes") << answer;
        // For Cancel the window is still open and modified, and no answer is set up, so destroying
        // it must not ask again.
        window.reset();  // destroying the window asks nothing
    }
}

TEST_F(MainWindowTest, OpenEmptiesTheHistoryAndSaveWritesTheSecondFile)
{
    const Image second = testing_support::PatternImage(20, 10, 9);
    ASSERT_TRUE(imaging::SaveImageFile(second, Native(folder_.File("second.png"))));
    auto window = Start(folder_.File("picture.bmp"));
    Press(*window, "FlipBtn");
    // Two changes, so opening another file first asks whether to save.
    Press(*window, "MirrorBtn");

    // Answering No leaves picture.bmp as it was on disk.
    AnswerNextMessageBox([](QMessageBox* box) {
        ClickButton(box, QStringLiteral("&No"));
    });
    // Both handlers are set up before OpenBtn is pressed, because the question and the file dialog
    // come up during the press. The dialog has to start in the test folder.
    OnNextModal("OpenPictureDialog1", [&](QWidget* w) {
        auto* dialog = static_cast<QFileDialog*>(w);
        EXPECT_EQ(dialog->directory().absolutePath(), QDir(folder_.Path()).absolutePath());
        dialog->selectFile(folder_.File("second.png"));
        // Accepts through the QDialog slot, so the selected file is taken without clicking in the
        // dialog.
        static_cast<QDialog*>(dialog)->accept();  // as the Open button does
    });
    Press(*window, "OpenBtn");
    EXPECT_EQ(window->document().ImagePath(), folder_.File("second.png"));
    // Opening a picture empties the history, so there is nothing to undo and no snapshot left in
    // Temp.
    EXPECT_FALSE(Find(*window, "UndoBtn")->isEnabled());
    EXPECT_TRUE(Snapshots(*window).isEmpty());
    EXPECT_EQ(Status(*window), "  Image: second.png");

    Press(*window, "InvertBtn");
    EXPECT_EQ(window->document().History().Count(), 1);
    // Ctrl+S saves to the file now open, second.png, and clears the modified flag.
    Keys(*window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(window->document().Modified());
    Image inverted = second;
    for (imaging::Pixel& p : inverted.Pixels())
        p ^= 0x00FFFFFF;
    EXPECT_TRUE(ImagesEqual(inverted, imaging::ReadImageFile(Native(folder_.File("second.png")))));
    // The earlier file is untouched, because the save question was answered No.
    EXPECT_TRUE(ImagesEqual(picture_, imaging::ReadImageFile(Native(folder_.File("picture.bmp")))));
}

TEST_F(MainWindowTest, AFailedSaveIsShownAndKeepsTheChanges)
{
    ASSERT_TRUE(QDir(folder_.Path()).mkdir("sub"));
    ASSERT_TRUE(imaging::SaveImageFile(picture_, Native(folder_.File("sub/picture.bmp"))));
    auto window = Start(folder_.File("sub/picture.bmp"));
    Press(*window, "InvertBtn");
    // Removing the folder after opening makes any later save to sub/picture.bmp fail.
    ASSERT_TRUE(QDir(folder_.File("sub")).removeRecursively());
    QString shown;
    AnswerNextMessageBox([&](QMessageBox* box) {
        shown = box->text();
        // Clicks the first button, whatever it is, only to close the error message; its text is
        // kept to check the path.
        box->buttons().first()->click();
    });
    // Save and Exit: the save fails, so the window stays.
    Keys(*window, Qt::Key_E, Qt::ControlModifier);
    // The error names the file that could not be written.
    EXPECT_TRUE(shown.contains(folder_.File("sub/picture.bmp"))) << shown.toStdString();
    EXPECT_TRUE(window->document().Modified());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, TheLayoutComesBackAtTheNextStart)
{
    {
        auto window = Start(folder_.File("picture.bmp"));
        QAction* effects = Find(*window, "EffectsButton");
        EXPECT_TRUE(effects->isChecked());
        // Unchecking the Effects item hides the FiltersToolbar.
        effects->trigger();  // the View item hides the Effects toolbar
        EXPECT_TRUE(Find<QToolBar>(*window, "FiltersToolbar")->isHidden());
        // Triggering the menu item shows the borders panel, and the AddBordersOnOff action becomes
        // checked along with it.
        Find(*window, "MenuAddBordersOnOff")->trigger();
        EXPECT_TRUE(Find(*window, "AddBordersOnOff")->isChecked()) << "both items follow the panel";
        // Closing writes the layout to imgedit.ini in the test folder.
        EXPECT_TRUE(window->close());
    }
    const QByteArray ini = ReadBytes(folder_.File("imgedit.ini"));
    // The ini file starts with the StandardToolbar section carrying Rev=2000, with CRLF line ends.
    EXPECT_TRUE(ini.startsWith("[StandardToolbar]\r\nRev=2000\r\n")) << ini.left(60).toStdString();
    {
        auto window = Start(folder_.File("picture.bmp"));
        EXPECT_TRUE(Find<QToolBar>(*window, "FiltersToolbar")->isHidden());
        EXPECT_FALSE(Find(*window, "EffectsButton")->isChecked());
        // The borders panel opened before closing comes back shown.
        EXPECT_FALSE(Find<QDockWidget>(*window, "AddBorderPanel")->isHidden());
        EXPECT_TRUE(Find(*window, "MenuAddBordersOnOff")->isChecked());
        EXPECT_TRUE(window->close());
    }
    // A section of another revision is not used: that window comes up as designed.
    QByteArray edited = ReadBytes(folder_.File("imgedit.ini"));
    // Only the FiltersToolbar section gets another revision; the window must then ignore that
    // section and show the toolbar as designed.
    edited.replace("[FiltersToolbar]\r\nRev=2000", "[FiltersToolbar]\r\nRev=1999");
    WriteBytes(folder_.File("imgedit.ini"), edited);
    auto window = Start(folder_.File("picture.bmp"));
    EXPECT_FALSE(Find<QToolBar>(*window, "FiltersToolbar")->isHidden());
    EXPECT_TRUE(Find(*window, "EffectsButton")->isChecked());
}

TEST_F(MainWindowTest, TheReleasedGaugePreviewsAndApplyTakesThePreview)
{
    auto window = Start(folder_.File("picture.bmp"));
    auto* view = window->findChild<pixmend::ImageView*>("ImgView321");
    auto* brightness = Find<QSlider>(*window, "Brightness");
    auto* contrast = Find<QSlider>(*window, "Contrast");
    // Moving a gauge alone previews nothing. The mouse release on the gauge triggers the preview.
    const auto release = [](QSlider* gauge, int value) {
        gauge->setValue(value);
        QTest::mouseRelease(gauge, Qt::LeftButton, {}, gauge->rect().center());
    };

    // Only the released gauge counts: the preview never combines the two.
    release(brightness, 40);
    Image brighter = picture_;
    imaging::AdjustBrightness(brighter, 40);
    EXPECT_TRUE(ImagesEqual(brighter, *view->ShownImage()));
    release(contrast, 100);
    Image contrasted = picture_;
    imaging::AdjustContrast(contrasted, 100);
    EXPECT_TRUE(ImagesEqual(contrasted, *view->ShownImage()));
    EXPECT_TRUE(ImagesEqual(picture_, window->document().Image())) << "the document waits for Apply";

    // Apply takes what the preview shows, so the document gets the contrast change alone.
    Press(*window, "ApplyBrightness");
    EXPECT_TRUE(ImagesEqual(contrasted, window->document().Image()));
    // After Apply, brightness is back at 0 while contrast keeps 100.
    EXPECT_EQ(brightness->value(), 0);
    EXPECT_EQ(contrast->value(), 100);
    EXPECT_EQ(window->document().History().Count(), 1);
    Press(*window, "ApplyBrightness");
    // The second Apply adds a history step even though the preview did not change.
    EXPECT_EQ(window->document().History().Count(), 2) << "an unchanged preview still takes a step";

    release(brightness, -30);
    // Reset drops the brightness preview and shows the document, which already carries the applied
    // contrast, with both gauges at 0.
    Press(*window, "ResetPreview");
    EXPECT_TRUE(ImagesEqual(contrasted, *view->ShownImage()));
    EXPECT_EQ(brightness->value(), 0);
    EXPECT_EQ(contrast->value(), 0);
}

// A number typed beside a gauge and taken with Enter previews as a release of the gauge there;
// Reset shows the gauges' 0 in the edits too.
TEST_F(MainWindowTest, ANumberTypedBesideAGaugePreviewsItsAdjustment)
{
    auto window = Start(folder_.File("picture.bmp"));
    auto* view = window->findChild<pixmend::ImageView*>("ImgView321");
    // The edit beside the Contrast gauge; typing into it moves the gauge at once.
    auto* edit = Find<QSpinBox>(*window, "ContrastValue");
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "90");
    EXPECT_EQ(Find<QSlider>(*window, "Contrast")->value(), 90);
    EXPECT_TRUE(ImagesEqual(picture_, *view->ShownImage())) << "nothing is previewed while typing";
    // Return takes the number, and only then is the preview made.
    QTest::keyClick(edit, Qt::Key_Return);
    Image contrasted = picture_;
    imaging::AdjustContrast(contrasted, 90);
    EXPECT_TRUE(ImagesEqual(contrasted, *view->ShownImage()));

    Press(*window, "ResetPreview");
    // Reset writes the gauges' 0 into the edits as well.
    EXPECT_EQ(edit->text(), "0");
    EXPECT_EQ(Find<QSpinBox>(*window, "BrightnessValue")->text(), "0");
}

// With all four panels open in a window of 1280 x 1024, the dock keeps the panels' width, every
// panel's apply bar lies inside the part of the panel on screen, and no caption, list or number is
// cut short or pushed out of sight.
TEST_F(MainWindowTest, AllFourPanelsOpenShowEveryApplyBarAndWholeCaptions)
{
    auto window = Start(folder_.File("picture.bmp"), QSize(1280, 1024));
    // Lets the window settle at its new size before its size is checked.
    QApplication::processEvents();
    ASSERT_EQ(window->size(), QSize(1280, 1024));
    // The brightness panel is open from the start at 224 pixels wide.
    EXPECT_EQ(Find<QDockWidget>(*window, "BrightnessContrastPanel")->width(), 224) << "at start";
    Find(*window, "MenuAddBordersOnOff")->trigger();
    Press(*window, "InsertSelectionBtn");
    // Showing two more panels re-lays out the dock over several rounds of events, so the events
    // are processed three times before measuring.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();

    // Each panel paired with the toolbar, or for the resize panel the button, that applies its
    // change.
    const std::pair<const char*, const char*> panels[] = {{"BrightnessContrastPanel", "TBXToolbar1"},
                                                          {"AddBorderPanel", "TBXToolbar2"},
                                                          {"SelectionPanel", "TBXToolbar9"},
                                                          {"ResizeImagePanel", "ResizeImageBtn"}};
    for (const auto& [name, toolbarName] : panels) {
        auto* panel = Find<QDockWidget>(*window, name);
        ASSERT_TRUE(panel->isVisible()) << name;
        EXPECT_FALSE(panel->isFloating()) << name;
        EXPECT_EQ(panel->width(), 224) << name;
        // Each panel's contents sit in a scroll area, so what is on screen is what lies inside its
        // viewport.
        auto* scroll = qobject_cast<QScrollArea*>(panel->widget());
        ASSERT_NE(scroll, nullptr) << name;
        QWidget* viewport = scroll->viewport();
        const auto onScreen = [viewport](QWidget* widget) {
            // A widget is on screen when its whole rectangle, mapped into viewport coordinates,
            // lies inside the viewport.
            return viewport->rect().contains(QRect(widget->mapTo(viewport, QPoint(0, 0)), widget->size()));
        };
        auto* toolbar = Find<QToolBar>(*panel, toolbarName);
        EXPECT_TRUE(toolbar->isVisible()) << toolbarName;
        EXPECT_TRUE(onScreen(toolbar)) << toolbarName << " is scrolled out of sight";

        QList<QWidget*> shown;
        for (QWidget* widget : panel->findChildren<QWidget*>()) {
            // Only visible captions, lists, number boxes and check boxes are collected, since
            // these are what a cut-off panel would truncate.
            if (widget->isVisible() && (qobject_cast<QLabel*>(widget) || qobject_cast<QComboBox*>(widget) ||
                                        qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QCheckBox*>(widget)))
                shown.append(widget);
        }
        EXPECT_GE(shown.size(), 4) << name;
        for (QWidget* widget : shown) {
            // Named by its object name, or by its text when it has none, so a failure says which
            // caption is cut.
            const QString what = widget->objectName().isEmpty() ? widget->property("text").toString() : widget->objectName();
            // A width below the widget's size hint means its text is cut short.
            EXPECT_LE(widget->sizeHint().width(), widget->width()) << name << ": " << what.toStdString();
            EXPECT_TRUE(onScreen(widget)) << name << ": " << what.toStdString();
        }
    }
}

// A panel shown beside the view narrows it without resizing the window; the fitted picture
// follows, so it never runs off the view.
TEST_F(MainWindowTest, TheFittedPictureFollowsAPanelShownBesideIt)
{
    auto window = Start(folder_.File("picture.bmp"));
    auto* view = window->findChild<pixmend::ImageView*>("ImgView");
    ASSERT_NE(view, nullptr);
    // Alone at the right edge, the panel takes its width from the view.
    window->addDockWidget(Qt::RightDockWidgetArea, Find<QDockWidget>(*window, "AddBorderPanel"));
    // The same action twice: the first trigger shows the panel and narrows the view, and the
    // second hides it and widens the view again.
    for (const char* panel : {"AddBordersOnOff", "AddBordersOnOff"}) {
        const QSize before = view->size();
        Find(*window, panel)->trigger();
        QApplication::processEvents();
        ASSERT_NE(view->size(), before) << panel;
        // After each change the view has to be refitted to the new size, not keep the old scale.
        EXPECT_DOUBLE_EQ(view->Scale(), pixmend::FitScale(view->size(), QSize(picture_.Width(), picture_.Height())))
            << panel;
    }
}

// At the preview's own size only the part on screen is adjusted when a gauge is released; what
// the preview shows, also after panning, and what Apply makes of the document are as if the whole
// picture had been adjusted.
TEST_F(MainWindowTest, AtItsOwnSizeThePreviewShowsTheAdjustmentWhereverItIsPanned)
{
    // A 400 x 300 picture, larger than the preview at its own size, so it can be panned.
    const Image large = testing_support::PatternImage(400, 300, 11);
    ASSERT_TRUE(imaging::SaveImageFile(large, Native(folder_.File("large.bmp"))));
    auto window = Start(folder_.File("large.bmp"));
    auto* view = window->findChild<pixmend::PreviewView*>("ImgView321");
    ASSERT_NE(view, nullptr);
    auto* mini = window->findChild<QToolButton*>("NoZoomMiniBtn");
    ASSERT_NE(mini, nullptr);
    // While fitted, the preview is scaled with Lanczos; at its own size (scale 1) it switches to
    // Linear.
    EXPECT_EQ(view->Filter(), imaging::StretchFilter::Lanczos);
    QTest::mouseClick(mini, Qt::LeftButton);
    ASSERT_DOUBLE_EQ(view->Scale(), 1.0);
    EXPECT_EQ(view->Filter(), imaging::StretchFilter::Linear);

    auto* brightness = Find<QSlider>(*window, "Brightness");
    brightness->setValue(60);
    // Released at scale 1, only the part of the picture on screen is adjusted.
    QTest::mouseRelease(brightness, Qt::LeftButton, {}, brightness->rect().center());
    Image brighter = large;
    imaging::AdjustBrightness(brighter, 60);

    const auto expectShownPartAdjusted = [&](const char* where) {
        // Maps the viewport's corners into image coordinates and rounds outward to whole pixels.
        // It then clips to the picture, giving the pixels in view.
        const QRect shown = QRectF(view->ViewportToImage(QPointF(0, 0)),
                                   view->ViewportToImage(QPointF(view->viewport()->width(), view->viewport()->height())))
                                .toAlignedRect()
                                .intersected(QRect(0, 0, large.Width(), large.Height()));
        ASSERT_FALSE(shown.isEmpty()) << where;
        // Every pixel in view has to equal the whole picture brightened by 60.
        for (int y = shown.top(); y <= shown.bottom(); ++y)
            for (int x = shown.left(); x <= shown.right(); ++x)
                ASSERT_EQ(view->ShownImage()->At(x, y), brighter.At(x, y)) << where << " at " << x << "," << y;
    };
    expectShownPartAdjusted("before panning");
    // Panning by 220, 130 brings pixels into view that were off screen when the gauge was
    // released.
    view->ScrollBy(220, 130);
    expectShownPartAdjusted("after panning");

    Press(*window, "ApplyBrightness");
    EXPECT_TRUE(ImagesEqual(brighter, window->document().Image()));
    // After Apply, both the document and the preview hold the whole picture brightened.
    EXPECT_TRUE(ImagesEqual(brighter, *view->ShownImage()));
}

// How many channels of the picture rect shows in b are not the inverse of a's, within the one
// step each filter stage may round.
int FarFromInverse(const QImage& a, const QImage& b, const QRect& rect)
{
    // Shifts 0, 8 and 16 select the blue, green and red channels of a QRgb; alpha is skipped. A
    // channel pair is near the inverse when p + q is within 2 of 255. For example 100 and 154 give
    // 254 and pass, while 100 and 150 give 250 and count.
    int far = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (const int shift : {0, 8, 16})
                if (std::abs(int((p >> shift) & 0xFF) + int((q >> shift) & 0xFF) - 255) > 2)
                    ++far;
        }
    }
    return far;
}

// Converts to RGB32, so grabs of different states compare as equal pixels regardless of format.
QImage Grab(QWidget* viewport) { return viewport->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A picture many times larger than the preview is drawn there from a reduced copy, made in the
// background. An effect, and an undo straight after it, must show in the main view at once and in
// the preview once its copy is ready, and the undo must bring the pixels back exactly while the
// effect's snapshot, and the preview's copy, may still be in the making.
TEST_F(MainWindowTest, ThePreviewOfALargePictureFollowsAnEffectAndItsUndo)
{
    // 1600 x 1200 is many times larger than the 150-pixel preview, so the preview draws from a
    // reduced copy.
    const Image large = testing_support::PatternImage(1600, 1200, 17);
    ASSERT_TRUE(imaging::SaveImageFile(large, Native(folder_.File("large.bmp"))));
    auto window = Start(folder_.File("large.bmp"));
    auto* preview = window->findChild<pixmend::PreviewView*>("ImgView321");
    ASSERT_NE(preview, nullptr);
    // What the preview shows once it has settled: a paint starts its copy, which then shows.
    const auto shown = [&] {
        // The first grab paints, which starts the reduced copy. Once Reducing turns false, the
        // second grab shows that copy.
        Grab(preview->viewport());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->Reducing(); }));
        return Grab(preview->viewport());
    };
    const QRect rect = preview->ImageRect();
    // Fitting 1600 x 1200 into a width of 150 gives a height of 1200 x 150 / 1600 = 112.5, rounded
    // to 113.
    ASSERT_EQ(rect.size(), QSize(150, 113));
    const QImage before = shown();
    QWidget* main = window->imageView()->viewport();
    const QImage mainBefore = Grab(main);

    Press(*window, "InvertBtn");
    // The main view is compared only where the picture lies within its viewport.
    EXPECT_EQ(FarFromInverse(mainBefore, Grab(main), window->imageView()->ImageRect().intersected(main->rect())), 0)
        << "the main view shows the inverted picture at once";
    const QImage inverted = shown();
    EXPECT_EQ(FarFromInverse(before, inverted, rect), 0) << "the preview shows the inverted picture";

    Press(*window, "UndoBtn");
    EXPECT_TRUE(ImagesEqual(large, window->document().Image()));
    // After undo, the settled preview must match the first grab pixel for pixel.
    EXPECT_EQ(shown(), before) << "the preview shows the picture as it was";
    Press(*window, "InvertBtn");
    Grab(preview->viewport());  // the preview's copy of this state is being made when the next one comes
    // This second Invert arrives while the copy of the first is still being made, so that copy
    // must not end up shown.
    Press(*window, "InvertBtn");
    Grab(preview->viewport());
    Press(*window, "UndoBtn");
    Image expected = large;
    imaging::Invert(expected);
    EXPECT_TRUE(ImagesEqual(expected, window->document().Image()));
    // Two inverts and one undo leave the picture inverted once, as the earlier settled preview
    // showed it.
    EXPECT_EQ(shown(), inverted);
    EXPECT_EQ(Grab(preview->viewport()), inverted) << "a settled preview stays as it is";
}

// The copy a first command keeps for undo is made in the background once a picture is open: a
// command at once after opening, at the start or through Open, is undone exactly.
TEST_F(MainWindowTest, ACommandRightAfterOpeningIsUndoneExactly)
{
    // Pictures large enough that the copy kept for undo is still being made in the background when
    // the first command comes.
    const Image large = testing_support::PatternImage(1200, 900, 5);
    const Image second = testing_support::PatternImage(900, 1200, 6);
    ASSERT_TRUE(imaging::SaveImageFile(large, Native(folder_.File("large.bmp"))));
    ASSERT_TRUE(imaging::SaveImageFile(second, Native(folder_.File("second.bmp"))));
    auto window = Start(folder_.File("large.bmp"));
    // Flip straight after the start-up open, undone at once.
    Press(*window, "FlipBtn");
    Press(*window, "UndoBtn");
    EXPECT_TRUE(ImagesEqual(large, window->document().Image()));

    Press(*window, "InvertBtn");
    // The Invert makes the document modified, so the save question comes up and is answered No
    // before the dialog.
    AnswerNextMessageBox([](QMessageBox* box) { ClickButton(box, QStringLiteral("&No")); });
    OnNextModal("OpenPictureDialog1", [&](QWidget* w) {
        static_cast<QFileDialog*>(w)->selectFile(folder_.File("second.bmp"));
        static_cast<QDialog*>(w)->accept();
    });
    Press(*window, "OpenBtn");
    ASSERT_TRUE(ImagesEqual(second, window->document().Image()));
    Press(*window, "FlipBtn");
    Press(*window, "UndoBtn");
    // After opening, the undo brings back second exactly and leaves nothing more to undo.
    EXPECT_TRUE(ImagesEqual(second, window->document().Image()));
    EXPECT_FALSE(Find(*window, "UndoBtn")->isEnabled());
}

TEST_F(MainWindowTest, BordersAndResizeEachTakeOneStep)
{
    auto window = Start(folder_.File("picture.bmp"));
    auto* brightness = Find<QSlider>(*window, "Brightness");
    // Moved but not released, so nothing is previewed; the point is whether the gauge keeps its
    // value.
    brightness->setValue(40);

    // Resize keeps the gauges; the aspect link gives 24 for a width of 32.
    auto* width = Find<QSpinBox>(*window, "HSize");
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, "32");
    // The 64 x 48 aspect gives 48 x 32 / 64 = 24 for a width of 32.
    EXPECT_EQ(Find<QSpinBox>(*window, "VSize")->value(), 24);
    Press(*window, "ResizeBtn");
    // The expected pixels are the picture resized to 32 x 24 with the Linear filter.
    const Image resized = imaging::Resize(picture_, 32, 24, imaging::StretchFilter::Linear);
    EXPECT_TRUE(ImagesEqual(resized, window->document().Image()));
    EXPECT_EQ(window->imageView()->Filter(), imaging::StretchFilter::Nearest);
    EXPECT_EQ(brightness->value(), 40);
    EXPECT_EQ(window->document().History().Count(), 1);

    // Borders of 1 pixel on every side, black until another colour is chosen, reset the gauges.
    Find(*window, "MenuAddBordersOnOff")->trigger();
    Press(*window, "BorderApplyBtn");
    // A 1-pixel border on every side makes 32 x 24 into 34 x 26. The corners (0,0) and (33,25) are
    // opaque black, and (1,1) holds the resized picture's first pixel.
    const Image& framed = window->document().Image();
    ASSERT_EQ(framed.Width(), 34);
    ASSERT_EQ(framed.Height(), 26);
    EXPECT_EQ(framed.At(0, 0), 0xFF000000u);
    EXPECT_EQ(framed.At(33, 25), 0xFF000000u);
    EXPECT_EQ(framed.At(1, 1), resized.At(0, 0));
    EXPECT_EQ(Find<QSpinBox>(*window, "HSize")->text(), "34 px");
    EXPECT_EQ(brightness->value(), 0);

    // Two undos: one for the borders, one for the resize.
    Press(*window, "UndoBtn");
    Press(*window, "UndoBtn");
    EXPECT_TRUE(ImagesEqual(picture_, window->document().Image()));
    EXPECT_EQ(Find<QSpinBox>(*window, "HSize")->text(), "64 px");
}

TEST_F(MainWindowTest, AFloatingPanelLeftOnAScreenThatIsGoneComesBack)
{
    // A saved layout that leaves the resize panel floating at a position far off every screen.
    WriteBytes(folder_.File("imgedit.ini"),
               "[ResizeImagePanel]\r\nRev=2000\r\nVisible=1\r\nDockedTo=+\r\nLastDock=MultiDockL\r\n"
               "FloatLeft=-5000\r\nFloatTop=-4000\r\nDPFloatingWidth=210\r\nDPFloatingHeight=270\r\n");
    auto window = Start(folder_.File("picture.bmp"));
    auto* panel = Find<QDockWidget>(*window, "ResizeImagePanel");
    EXPECT_TRUE(panel->isFloating());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The floating panel has to come back inside the primary screen's available area.
    EXPECT_TRUE(screen.contains(panel->geometry())) << panel->geometry().x() << "," << panel->geometry().y();
    EXPECT_TRUE(Find(*window, "ResizeOnOff")->isChecked());
}

TEST_F(MainWindowTest, ACatalogueReplacesMenuCaptionsHintsAndTheQuestion)
{
    // The question's %s entry stands for the file name, and the status prefix keeps its spaces on
    // both sides of the =.
    WriteBytes(folder_.File("imgedit.res"),
               "&File=&Datei\nFlip=Spiegeln (vertikal)\n&Rotate=&Drehen\n"
               "Do you want to save \"%s\" file?=\"%s\" speichern?\n  Image: =  Bild: \n");
    common::LoadInterfaceTexts(common::text_profiles::kPixmend, folder_.Path());
    auto window = Start(folder_.File("picture.bmp"));
    EXPECT_EQ(Find<QMenu>(*window, "FileMenu")->title(), "&Datei");
    EXPECT_EQ(Find(*window, "FlipBtn")->toolTip(), "Spiegeln (vertikal)");
    EXPECT_EQ(Find(*window, "MenuRotate")->text(), "&Drehen");
    EXPECT_EQ(Status(*window), "  Bild: picture.bmp");
    Press(*window, "FlipBtn");
    ASSERT_TRUE(window->document().Modified());
    QString question;
    AnswerNextMessageBox([&](QMessageBox* box) {
        question = box->text();
        ClickButton(box, QStringLiteral("&No"));
    });
    EXPECT_TRUE(window->close());
    // The translated question with the file name filled in for %s.
    EXPECT_EQ(question, "\"picture.bmp\" speichern?");
}

// ---- Work that goes on in the background ------------------------------------------------------

// An effect on a picture large enough that its snapshot is still being written when Ctrl+Z comes:
// Undo waits for the snapshot and brings the pixels back exactly.
TEST_F(MainWindowTest, UndoStraightAfterAnEffectOnALargePictureRestoresIt)
{
    // 3000 x 2000, large enough that the snapshot is still being written when Ctrl+Z comes.
    const Image large = testing_support::PatternImage(3000, 2000, 4);
    ASSERT_TRUE(imaging::SaveImageFile(large, Native(folder_.File("large.bmp"))));
    auto window = Start(folder_.File("large.bmp"));
    Press(*window, "InvertBtn");
    Keys(*window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(ImagesEqual(large, window->document().Image()));
    // Two effects in a row, then two undos, each of which has to wait for its snapshot.
    Press(*window, "MirrorBtn");
    Press(*window, "InvertBtn");
    Keys(*window, Qt::Key_Z, Qt::ControlModifier);
    Keys(*window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(ImagesEqual(large, window->document().Image()));
    // Both undone effects stay available for redo.
    EXPECT_EQ(window->document().History().RedoCount(), 2);
}

// The disk fills up while the snapshot of an effect is written: the effect shows, the user is told,
// and Undo still brings back the picture from before it.
TEST_F(MainWindowTest, ASnapshotThatCannotBeWrittenShowsAnErrorAndLosesNoStep)
{
    auto window = Start(folder_.File("picture.bmp"));
    // The first snapshot's path becomes a link to /dev/full, where every write fails with a full
    // disk.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), window->document().History().SnapshotPath(1)));
    QString shown;
    // The error is reported from the background write, so the answer is set up before the effect
    // runs.
    AnswerNextMessageBox([&](QMessageBox* box) {
        shown = box->text();
        box->buttons().first()->click();
    });
    Press(*window, "InvertBtn");
    Image inverted = picture_;
    for (imaging::Pixel& p : inverted.Pixels())
        p ^= 0x00FFFFFF;
    EXPECT_TRUE(ImagesEqual(inverted, window->document().Image()));
    // The message may come after the press returns, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }));
    EXPECT_TRUE(shown.contains(window->document().History().SnapshotPath(1))) << shown.toStdString();
    // The failed step is kept in memory instead, and undo and redo still go through it.
    EXPECT_TRUE(shown.contains("kept in memory")) << shown.toStdString();
    EXPECT_TRUE(Find(*window, "UndoBtn")->isEnabled());
    Press(*window, "UndoBtn");
    EXPECT_TRUE(ImagesEqual(picture_, window->document().Image()));
    EXPECT_FALSE(Find(*window, "UndoBtn")->isEnabled());
    Press(*window, "RedoBtn");
    EXPECT_TRUE(ImagesEqual(inverted, window->document().Image()));
}

// A reader as slow as a test wants: it reports a quarter of its work done and waits until the
// test lets it go on, stopping as soon as the read is given up.
struct SlowRead {
    // Set by the test to let the reader go on.
    std::atomic<bool> go{false};
    // Set when the read was given up while waiting.
    std::atomic<bool> stopped{false};
    // Makes the reader throw once it is let go, instead of reading the file.
    std::atomic<bool> fail{false};

    static pixmend::PictureLoader::Reader Reader(const std::shared_ptr<SlowRead>& slow)
    {
        return [slow](const QString& path) {
            // Waits in 10 ms steps, up to 2000 steps (about 20 s), and reads anyway if go never
            // comes.
            for (int wait = 0; wait < 2000 && !slow->go; ++wait) {
                try {
                    // Reports a quarter done, which the status shows as 25%. Once the read is
                    // given up, this throws ReadCancelled.
                    imaging::ReadCheckpoint(1, 4);
                } catch (const imaging::ReadCancelled&) {
                    slow->stopped = true;
                    // Rethrown, so the loader sees the cancellation and not a finished read.
                    throw;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (slow->fail)
                throw imaging::Error("The picture is damaged");
            // Read only after go, or once the waiting runs out.
            return imaging::ReadImageFile(Native(path));
        };
    }
};

// Opens path through the Open dialog; the read takes as long as slow says.
void OpenSlowly(TForm1& window, const QString& path, const std::shared_ptr<SlowRead>& slow)
{
    // Every later read by this window's loader goes through the slow reader.
    window.Loader().SetReader(SlowRead::Reader(slow));
    // Set up before the press, since the dialog comes up during it.
    OnNextModal("OpenPictureDialog1", [&](QWidget* w) {
        auto* dialog = static_cast<QFileDialog*>(w);
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    Press(window, "OpenBtn");
}

// While a slow picture opens the window answers keys and shows the read's progress; Escape gives
// the read up and leaves the picture, its name and the title as they were.
TEST_F(MainWindowTest, EscapeDuringASlowOpenLeavesThePreviousPicture)
{
    ASSERT_TRUE(imaging::SaveImageFile(testing_support::PatternImage(20, 10, 9), Native(folder_.File("second.png"))));
    auto window = Start(folder_.File("picture.bmp"));
    auto slow = std::make_shared<SlowRead>();
    OpenSlowly(*window, folder_.File("second.png"), slow);

    EXPECT_TRUE(window->Loader().Busy());
    // The status shows the file name, the 25% from the checkpoint, and how to cancel.
    EXPECT_EQ(Status(*window), "  Opening: second.png 25%  (Esc to cancel)");
    // Ctrl+1 sets the view to its own size while the read is still running.
    Keys(*window, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(window->imageView()->Scale(), 1.0) << "keys work while the picture is read";
    // While a read is running, Invert leaves the current picture unchanged.
    Press(*window, "InvertBtn");
    EXPECT_FALSE(window->document().Modified()) << "the picture about to be replaced is not changed";

    // Escape gives up the read; status and title go back to the current picture.
    Keys(*window, Qt::Key_Escape, {});
    EXPECT_FALSE(window->Loader().Busy());
    EXPECT_EQ(Status(*window), "  Image: picture.bmp");
    EXPECT_EQ(window->windowTitle(), "Corvane Palisade Image Editor");
    EXPECT_TRUE(QTest::qWaitFor([&] { return slow->stopped.load(); })) << "the reader was told to stop";
    // Gives any late result of the stopped read time to arrive, then checks that nothing changed.
    QTest::qWait(50);
    EXPECT_EQ(window->document().ImagePath(), folder_.File("picture.bmp"));
    EXPECT_TRUE(ImagesEqual(picture_, window->document().Image()));
    EXPECT_EQ(Status(*window), "  Image: picture.bmp");
    EXPECT_FALSE(Find(*window, "CancelOpen")->isEnabled());
}

// A slow open that ends: the picture it read becomes the document, or its failure is shown and the
// previous picture stays.
TEST_F(MainWindowTest, ASlowOpenThatEndsShowsThePictureOrWhyNot)
{
    const Image second = testing_support::PatternImage(20, 10, 9);
    ASSERT_TRUE(imaging::SaveImageFile(second, Native(folder_.File("second.png"))));
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "fails" : "succeeds");
        auto window = Start(folder_.File("picture.bmp"));
        // Makes the document modified, so opening asks the save question, which is answered No.
        Press(*window, "FlipBtn");
        auto slow = std::make_shared<SlowRead>();
        slow->fail = fails;
        AnswerNextMessageBox([](QMessageBox* box) { ClickButton(box, QStringLiteral("&No")); });
        OpenSlowly(*window, folder_.File("second.png"), slow);
        ASSERT_TRUE(window->Loader().Busy());
        EXPECT_TRUE(Status(*window).startsWith("  Opening: second.png"));

        QString shown;
        if (fails)
            AnswerNextMessageBox([&](QMessageBox* box) {
                shown = box->text();
                box->buttons().first()->click();
            });
        slow->go = true;
        // Waits until the loader is idle and, when it fails, until its message has been shown.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Loader().Busy() && (!fails || !shown.isEmpty()); }));
        if (fails) {
            EXPECT_TRUE(shown.contains("The picture is damaged")) << shown.toStdString();
            EXPECT_EQ(Status(*window), "  Image: picture.bmp");
            EXPECT_EQ(window->document().ImagePath(), folder_.File("picture.bmp"));
            // A failed open keeps the previous picture together with its unsaved Flip and its one
            // step.
            EXPECT_TRUE(window->document().Modified());
            EXPECT_EQ(window->document().History().Count(), 1);
        } else {
            EXPECT_EQ(Status(*window), "  Image: second.png");
            EXPECT_EQ(window->document().ImagePath(), folder_.File("second.png"));
            EXPECT_TRUE(ImagesEqual(second, window->document().Image()));
            // The main view shows the document's own image object, not a copy.
            EXPECT_EQ(window->imageView()->ShownImage(), &window->document().Image());
            EXPECT_EQ(Find<QSpinBox>(*window, "HSize")->text(), "20 px");
            EXPECT_FALSE(window->document().Modified());
            EXPECT_FALSE(Find(*window, "UndoBtn")->isEnabled());
            // The preview fits the 20-pixel width into 150: 150 / 20 = 7.5.
            EXPECT_DOUBLE_EQ(window->findChild<pixmend::ImageView*>("ImgView321")->Scale(), 150.0 / 20);
        }
        // Whichever way the open ended, cancelling is no longer offered.
        EXPECT_FALSE(Find(*window, "CancelOpen")->isEnabled());
    }
}

}  // namespace
