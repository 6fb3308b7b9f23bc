#include "common/interface_texts.h"
#include "common/message_box.h"
#include "support/qt_printers.h"
#include "support/message_box_answers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using testing_support::AnswerNextMessageBox;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

QStringList Captions(QMessageBox* box)
{
    QStringList captions;
    for (QAbstractButton* b : box->buttons())
        captions.append(b->text());
    captions.sort();
    return captions;
}

QAbstractButton* ButtonNamed(QMessageBox* box, const QString& caption)
{
    for (QAbstractButton* b : box->buttons()) {
        if (b->text() == caption)
            return b;
    }
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
}

struct TitleCase {
    common::MessageKind kind;
    QString title;
    QMessageBox::Icon icon;
};

TEST(MessageBox, TitleAndIconFollowTheKind)
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Pixmend"));
    for (const TitleCase& c : {TitleCase{common::MessageKind::Warning, "Warning", QMessageBox::Warning},
                               TitleCase{common::MessageKind::Error, "Error", QMessageBox::Critical},
                               TitleCase{common::MessageKind::Information, "Information", QMessageBox::Information},
                               TitleCase{common::MessageKind::Confirmation, "Confirm", QMessageBox::Question},
                               TitleCase{common::MessageKind::Custom, "Pixmend", QMessageBox::NoIcon}}) {
        QString title;
        QMessageBox::Icon icon{};
        AnswerNextMessageBox([&](QMessageBox* box) {
            title = box->windowTitle();
            icon = box->icon();
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->buttons().first()->click();
        });
        common::ShowMessageBox("text", c.kind, common::MessageButton::Ok);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(icon, c.icon);
    }
}

TEST(MessageBox, AllElevenButtonsCarryTheirCaptionsAndAnswers)
{
    const common::MessageButtons all = common::MessageButtons::fromInt(0x7FF);
    QStringList captions;
    AnswerNextMessageBox([&](QMessageBox* box) {
        captions = Captions(box);
        ButtonNamed(box, "N&o to All")->click();
    });
    EXPECT_EQ(common::ShowMessageBox("Which?", common::MessageKind::Confirmation, all), common::MessageButton::NoToAll);
    QStringList expected{"&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&All", "N&o to All",
                         "Yes to &All", "&Help"};
    expected.sort();
    EXPECT_EQ(captions, expected);
}

struct KeyCase {
    const char* name;
    common::MessageButtons buttons;
    common::MessageButton onEnter;
    common::MessageButton onEscape;
};

class MessageBoxKeysTest : public ::testing::TestWithParam<KeyCase> {};

// Enter presses the default button; Escape answers like Cancel would.
TEST_P(MessageBoxKeysTest, EnterAndEscapeAnswerAsDesigned)
{
    for (const auto& [key, expected] : {std::pair{Qt::Key_Return, GetParam().onEnter}, std::pair{Qt::Key_Escape, GetParam().onEscape}}) {
        AnswerNextMessageBox([key = key](QMessageBox* box) { QTest::keyClick(box, key); });
        EXPECT_EQ(common::ShowMessageBox("?", common::MessageKind::Confirmation, GetParam().buttons), expected)
            << (key == Qt::Key_Return ? "Enter" : "Escape");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxKeysTest,
    ::testing::Values(
        KeyCase{"YesNoCancel", common::MessageButton::Yes | common::MessageButton::No | common::MessageButton::Cancel, common::MessageButton::Yes,
                common::MessageButton::Cancel},
        KeyCase{"YesNo", common::MessageButton::Yes | common::MessageButton::No, common::MessageButton::Yes, common::MessageButton::No},
        KeyCase{"OkCancel", common::MessageButton::Ok | common::MessageButton::Cancel, common::MessageButton::Ok, common::MessageButton::Cancel},
        KeyCase{"OkAlone", common::MessageButton::Ok, common::MessageButton::Ok, common::MessageButton::Ok},
        KeyCase{"RetryCancel", common::MessageButton::Retry | common::MessageButton::Cancel, common::MessageButton::Retry,
                common::MessageButton::Cancel}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageBox, TheWalkTranslatesTitleTextAndButtonsBeforeTheBoxShows)
{
    TempFolder folder;
    WriteBytes(folder.File("Users.res"),
               "Confirm=Bestätigen\n&Yes=&Ja\n&No=&Nein\nDelete the user?=Benutzer löschen?\n");
    common::LoadInterfaceTexts(common::text_profiles::kUsers, folder.Path());
    QString title, text;
    QStringList captions;
    AnswerNextMessageBox([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->findChild<QLabel*>("qt_msgbox_label")->text();
        captions = Captions(box);
        ButtonNamed(box, "&Ja")->click();
    });
    const common::MessageButton answer = common::ShowMessageBox("Delete the user?", common::MessageKind::Confirmation, common::MessageButton::Yes | common::MessageButton::No);
    common::FreeInterfaceTexts();

    EXPECT_EQ(answer, common::MessageButton::Yes);
    EXPECT_EQ(title, QString::fromUtf8("Bestätigen"));
    EXPECT_EQ(text, QString::fromUtf8("Benutzer löschen?"));
    EXPECT_EQ(captions, QStringList({"&Ja", "&Nein"}));
}

TEST(MessageBox, MessageTextIsShownAsPlainText)
{
    QString shown;
    Qt::TextFormat format{};
    AnswerNextMessageBox([&](QMessageBox* box) {
        shown = box->text();
        format = box->textFormat();
        box->buttons().first()->click();
    });
    common::ShowMessageBox("<b>not bold</b>", common::MessageKind::Error, common::MessageButton::Ok);
    EXPECT_EQ(shown, "<b>not bold</b>");
    EXPECT_EQ(format, Qt::PlainText);
}

TEST(MessageBox, IsPlacedAtTheGivenPositionOrCentred)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QPoint placed;
    QPoint centreOffset;
    AnswerNextMessageBox([&](QMessageBox* box) {
        placed = box->frameGeometry().topLeft();
        box->buttons().first()->click();
    });
    common::ShowMessageBox("here", common::MessageKind::Information, common::MessageButton::Ok, 0, QPoint(40, 60));
    EXPECT_EQ(placed, QPoint(40, 60));

    AnswerNextMessageBox([&](QMessageBox* box) {
        centreOffset = box->frameGeometry().center() - screen.center();
        box->buttons().first()->click();
    });
    common::ShowMessageBox("centred", common::MessageKind::Information, common::MessageButton::Ok);
    EXPECT_LE(std::abs(centreOffset.x()), 1);
    EXPECT_LE(std::abs(centreOffset.y()), 1);
}

}  // namespace
