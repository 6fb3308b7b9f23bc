#include "support/message_box_answers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

namespace testing_support {
namespace {

void WhenModalOpens(std::function<QWidget*(QWidget*)> match, std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, match, action, tries = 0]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (QWidget* found = modal && modal->isVisible() ? match(modal) : nullptr) {
            timer->stop();
            timer->deleteLater();
            action(found);
            return;
        }
        if (++tries > 500) {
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
