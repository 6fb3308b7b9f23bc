#include "support/message_box_answers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

namespace testing_support {
namespace {

// How long a test waits for a modal window before it fails. Generous on purpose: a modal window
// that opens after the watch has given up is answered by nobody and hangs the test, and on a
// machine busy with other tests a window can take seconds to open.
constexpr qint64 kModalWaitMs = 60'000;

void WhenModalOpens(std::function<QWidget*(QWidget*)> match, std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, match, action, waited]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (QWidget* found = modal && modal->isVisible() ? match(modal) : nullptr) {
            timer->stop();
            timer->deleteLater();
            action(found);
            return;
        }
        if (waited.hasExpired(kModalWaitMs)) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the expected modal window did not open";
            if (modal)
                modal->close();
        }
    });
    timer->start();
}

}  // namespace

void OnNextModal(const char* name, std::function<void(QWidget*)> action)
{
    const QString wanted = QString::fromLatin1(name);
    WhenModalOpens([wanted](QWidget* w) { return wanted.isEmpty() || w->objectName() == wanted ? w : nullptr; },
                   std::move(action));
}

void AnswerNextMessageBox(std::function<void(QMessageBox*)> answer)
{
    WhenModalOpens([](QWidget* w) -> QWidget* { return qobject_cast<QMessageBox*>(w); },
                   [answer](QWidget* w) { answer(static_cast<QMessageBox*>(w)); });
}

void ClickButton(QMessageBox* box, const QString& caption)
{
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == caption) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "the box has no button " << caption.toStdString();
}

}  // namespace testing_support
