#pragma once

// Finding a window's named actions and widgets, and pressing its toolbar buttons as a person does.

#include <gtest/gtest.h>

#include <QAction>
#include <QObject>
#include <QTest>
#include <QToolBar>
#include <QWidget>

namespace testing_support {

// The child with this objectName; a missing one fails the test.
template <typename T = QAction>
T* Find(QObject& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Presses a toolbar button the way a person does, so a hidden button fails the test; an action on
// no toolbar is triggered.
inline void Press(QObject& window, const char* name)
{
    QAction* action = Find(window, name);
    for (QToolBar* toolbar : window.findChildren<QToolBar*>()) {
        if (QWidget* button = toolbar->widgetForAction(action)) {
            EXPECT_TRUE(button->isVisible()) << name;
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    action->trigger();
}

}  // namespace testing_support
