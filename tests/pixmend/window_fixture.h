#pragma once

// The image editor's window as the window tests start it.

#include "pixmend/main_window.h"
#include "pixmend/picture_loader.h"

#include <gtest/gtest.h>

#include <QSize>
#include <QString>
#include <QTest>

#include <memory>

namespace pixmend_test {

// Waits until the picture the window is opening is open (or has failed): a read that takes
// longer than a moment, as on a busy machine, ends in the background.
inline void WaitForOpen(const pixmend::TForm1& window)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.Loader().Busy(); }, 60000));
}

// The window on image (its program folder programFolder, which holds "Temp" and imgedit.ini),
// shown at size and on screen with its picture open.
inline std::unique_ptr<pixmend::TForm1> ShowEditor(const QString& image, const QString& programFolder,
                                                   QSize size = QSize(1000, 700))
{
    auto window = std::make_unique<pixmend::TForm1>(image, programFolder);
    window->resize(size);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    WaitForOpen(*window);
    return window;
}

}  // namespace pixmend_test
