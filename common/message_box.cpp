#include "common/message_box.h"

#include "common/interface_texts.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <map>

namespace common {

namespace {

struct ButtonRole {
    MessageButton button;
    const char* caption;
    QMessageBox::ButtonRole role;
};

const ButtonRole kButtons[] = {
    {MessageButton::Yes, "&Yes", QMessageBox::YesRole},
    {MessageButton::No, "&No", QMessageBox::NoRole},
    {MessageButton::Ok, "OK", QMessageBox::AcceptRole},
    {MessageButton::Cancel, "Cancel", QMessageBox::RejectRole},
    {MessageButton::Abort, "&Abort", QMessageBox::RejectRole},
    {MessageButton::Retry, "&Retry", QMessageBox::AcceptRole},
    {MessageButton::Ignore, "&Ignore", QMessageBox::AcceptRole},
    {MessageButton::All, "&All", QMessageBox::YesRole},
    {MessageButton::NoToAll, "N&o to All", QMessageBox::NoRole},
    {MessageButton::YesToAll, "Yes to &All", QMessageBox::YesRole},
    {MessageButton::Help, "&Help", QMessageBox::HelpRole},
};

MessageButton FirstOf(MessageButtons buttons, std::initializer_list<MessageButton> preferred)
{
    for (MessageButton b : preferred) {
        if (buttons.testFlag(b))
            return b;
    }
    return *(preferred.end() - 1);
}

// A message box that goes where it was asked to once Qt has given it its final size.
class PlacedMessageBox : public QMessageBox {
public:
    PlacedMessageBox(QWidget* parent, QPoint position) : QMessageBox(parent), position_(position) {}

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        if (position_.x() < 0 && position_.y() < 0) {
            QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
            if (screen) {
                QRect frame = frameGeometry();
                frame.moveCenter(screen->availableGeometry().center());
                move(frame.topLeft());
            }
            return;
        }
        move(position_.x() >= 0 ? position_.x() : x(), position_.y() >= 0 ? position_.y() : y());
    }

private:
    QPoint position_;
};

}  // namespace

QString MessageBoxTitle(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning: return QStringLiteral("Warning");
    case MessageKind::Error: return QStringLiteral("Error");
    case MessageKind::Information: return QStringLiteral("Information");
    case MessageKind::Confirmation: return QStringLiteral("Confirm");
    case MessageKind::Custom: break;
    }
    return QGuiApplication::applicationDisplayName();
}

QString MessageButtonCaption(MessageButton button)
{
    for (const ButtonRole& b : kButtons) {
        if (b.button == button)
            return QString::fromLatin1(b.caption);
    }
    return {};
}

MessageButton ShowMessageBox(const QString& text, MessageKind kind, MessageButtons buttons, int /*helpContext*/,
                             QPoint position)
{
    static const std::map<MessageKind, QMessageBox::Icon> icons = {
        {MessageKind::Warning, QMessageBox::Warning},         {MessageKind::Error, QMessageBox::Critical},
        {MessageKind::Information, QMessageBox::Information}, {MessageKind::Confirmation, QMessageBox::Question},
        {MessageKind::Custom, QMessageBox::NoIcon},
    };

    if (!buttons)
        buttons = MessageButton::Ok;

    PlacedMessageBox box(QApplication::activeWindow(), position);
    box.setWindowTitle(MessageBoxTitle(kind));
    box.setIcon(icons.at(kind));
    box.setText(text);
    box.setTextFormat(Qt::PlainText);

    std::map<QAbstractButton*, MessageButton> answers;
    std::map<MessageButton, QPushButton*> made;
    for (const ButtonRole& b : kButtons) {
        if (!buttons.testFlag(b.button))
            continue;
        QPushButton* pushButton = box.addButton(QString::fromLatin1(b.caption), b.role);
        answers[pushButton] = b.button;
        made[b.button] = pushButton;
    }
    const MessageButton defaultButton = FirstOf(buttons, {MessageButton::Ok, MessageButton::Yes, MessageButton::Retry});
    const MessageButton escapeButton = FirstOf(buttons, {MessageButton::Cancel, MessageButton::No, MessageButton::Ok});
    if (made.count(defaultButton))
        box.setDefaultButton(made[defaultButton]);
    if (made.count(escapeButton))
        box.setEscapeButton(made[escapeButton]);

    TranslateComponent(&box);
    box.exec();

    const auto answer = answers.find(box.clickedButton());
    return answer != answers.end() ? answer->second : escapeButton;
}

}  // namespace common
