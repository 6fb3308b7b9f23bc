#pragma once

// The image editor's window as the window tests start it.

#include "pixmend/main_window.h"

#include <gtest/gtest.h>

#include <QSize>
#include <QString>
#include <QTest>

#include <memory>

namespace pixmend_test {

// The window on image (its program folder programFolder, which holds "Temp" and imgedit.ini),
// shown at size and on screen.
inline std::unique_ptr<pixmend::TForm1> ShowEditor(const QString& image, const QString& programFolder,
                                                   QSize size = QSize(1000, 700))
{
    auto window = std::make_unique<pixmend::TForm1>(image, programFolder);
    window->resize(size);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

}  // namespace pixmend_test
