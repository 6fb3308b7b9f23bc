#include "support/message_box_answers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace testing_support {

void AnswerNextMessageBox(std::function<void(QMessageBox*)> answer)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer, tries = 0]() mutable {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer(box);
            return;
        }
        if (++tries > 500) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no message box opened";
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    timer->start();
}

}  // namespace testing_support
