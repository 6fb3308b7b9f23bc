// The session a host's script runs: open, invert from the menu, save, flip, undo, Save and Exit, with
// every key arriving before the window has handled any of the work the earlier ones queued, as on a
// busy machine. The window is then destroyed as the program's main does after its event loop.

#include "common/interface_texts.h"
#include "imaging/formats.h"
#include "pixmend/main_window.h"
#include "support/image_compare.h"
#include "support/test_files.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTest>

#include <memory>

namespace {

std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A key as the window system delivers it: to the open menu when there is one, else to the window.
void Key(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::activePopupWidget();
    QTest::keyClick(target ? target : &window, key, modifiers);
}

TEST(ScriptedSession, QueuedKeysSaveTheInvertedPictureAndLeaveNothingBehind)
{
    testing_support::TempFolder folder;
    const imaging::Image picture = testing_support::PatternImage(64, 48, 5);
    const QString path = folder.File("picture.png");
    ASSERT_TRUE(imaging::SaveImageFile(picture, Native(path)));

    auto window = std::make_unique<pixmend::TForm1>(path, folder.Path());
    common::TranslateComponent(window.get());
    window->AfterTranslation();
    window->resize(1000, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    pixmend_test::WaitForOpen(*window);
    window->activateWindow();
    QApplication::setActiveWindow(window.get());

    // No event loop runs between the keys: layout requests, repaints and deferred deletes of one
    // command are still queued when the next arrives.
    Key(*window, Qt::Key_E, Qt::AltModifier);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "Alt+E opens the Effects menu";
    Key(*window, Qt::Key_I);
    Key(*window, Qt::Key_S, Qt::ControlModifier);
    Key(*window, Qt::Key_E, Qt::AltModifier);
    Key(*window, Qt::Key_F);
    Key(*window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window->document().History().Count(), 1);
    Key(*window, Qt::Key_E, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());

    // Keys still queued behind Save and Exit reach a closed window and change nothing.
    Key(*window, Qt::Key_E, Qt::ControlModifier);
    Key(*window, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    common::FreeInterfaceTexts();

    imaging::Image inverted = picture;
    for (imaging::Pixel& p : inverted.Pixels())
        p ^= 0x00FFFFFF;
    EXPECT_TRUE(testing_support::ImagesEqual(inverted, imaging::ReadImageFile(Native(path))));
    EXPECT_TRUE(QDir(folder.File("Temp")).entryList(QDir::Files).isEmpty());
}

}  // namespace
