#pragma once

#include <functional>

class QMessageBox;
class QString;
class QWidget;

namespace testing_support {

// Runs action on the next modal window whose objectName is name (any modal window when name is
// empty) once it is visible, checked while the event loop runs, so a test can work a modal window
// and close it. Fails the test if none opens within a minute, closing whatever modal window
// is open so the test does not hang.
void OnNextModal(const char* name, std::function<void(QWidget*)> action);

// OnNextModal for the next message box.
void AnswerNextMessageBox(std::function<void(QMessageBox*)> answer);

// Clicks the button of box whose caption is caption (as the box shows it, "&No").
void ClickButton(QMessageBox* box, const QString& caption);

}  // namespace testing_support
