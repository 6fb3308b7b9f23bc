#pragma once

#include <functional>

class QMessageBox;

namespace testing_support {

// Runs answer on the next message box that opens (checked while the event loop runs), so a test
// can look at a modal box and press one of its buttons. Fails the test if none opens within a few
// seconds, closing whatever modal window is open so the test does not hang.
void AnswerNextMessageBox(std::function<void(QMessageBox*)> answer);

}  // namespace testing_support
