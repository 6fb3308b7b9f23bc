// The image editor's File commands: opening, saving, and the question before changes are lost.

#include "pixmend/main_window.h"

#include "common/error.h"
#include "common/interface_texts.h"
#include "common/message_box.h"
#include "imaging/error.h"
#include "pixmend/busy_cursor.h"
#include "pixmend/image_view.h"
#include "pixmend/open_picture_dialog.h"
#include "pixmend/picture_loader.h"
#include "pixmend/preview_controller.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

namespace pixmend {
namespace {

// How long opening waits for a picture before it shows the read's progress and lets the window go
// on; also what the user sees of a quick read: the busy pointer and then the picture.
constexpr std::chrono::milliseconds kQuietOpenTime{500};

}  // namespace

bool TForm1::AskToSave()
{
    if (!document_.Modified())
        return true;
    const QString question = common::FormatText(common::TranslateText(QStringLiteral("Do you want to save \"%s\" file?")),
                                                {QFileInfo(document_.ImagePath()).fileName()});
    switch (common::ShowMessageBox(question, common::MessageKind::Confirmation,
                           common::MessageButton::Yes | common::MessageButton::No | common::MessageButton::Cancel)) {
    case common::MessageButton::Yes: return SaveBtnClick();
    case common::MessageButton::No: return true;
    default: return false;
    }
}

void TForm1::OpenBtnClick()
{
    // A failed save stops here too: going on would throw the unsaved changes away.
    if (!AskToSave())
        return;
    const QString chosen = ChoosePictureToOpen(this, firstArgumentFolder_);
    if (chosen.isEmpty() || !QFileInfo::exists(chosen))
        return;
    OpenPicture(chosen);
}

void TForm1::BuildOpening()
{
    loader_->setObjectName(QStringLiteral("PictureLoader"));
    connect(loader_, &PictureLoader::Finished, this, &TForm1::FinishOpen);
    openProgress_ = new QTimer(this);
    openProgress_->setInterval(100);
    connect(openProgress_, &QTimer::timeout, this, &TForm1::ShowOpenProgress);
    // Only enabled while a picture is being read, so Escape is nobody else's business otherwise.
    CancelOpen = new QAction(QStringLiteral("Cancel"), this);
    CancelOpen->setObjectName(QStringLiteral("CancelOpen"));
    CancelOpen->setShortcut(QKeySequence(Qt::Key_Escape));
    CancelOpen->setShortcutContext(Qt::WindowShortcut);
    CancelOpen->setEnabled(false);
    addAction(CancelOpen);
    connect(CancelOpen, &QAction::triggered, this, &TForm1::CancelOpenClick);
}

void TForm1::OpenPicture(const QString& path)
{
    loader_->Start(path);
    AwaitOpen();
}

void TForm1::AwaitOpen()
{
    {
        // Most pictures are read in well under this: they open at once, as if read here.
        BusyCursor busy;
        if (loader_->WaitForEnd(kQuietOpenTime)) {
            FinishOpen();
            return;
        }
    }
    CancelOpen->setEnabled(true);
    ShowOpenProgress();
    openProgress_->start();
}

void TForm1::ShowOpenProgress()
{
    if (!loader_->Busy())
        return;
    const int percent = int(loader_->Progress() * 100.0);
    StatusText->setText(common::TranslateText(QStringLiteral("  Opening: ")) + QFileInfo(loader_->Path()).fileName() +
                        QStringLiteral(" %1%").arg(percent) +
                        common::TranslateText(QStringLiteral("  (Esc to cancel)")));
}

void TForm1::StopOpenProgress()
{
    openProgress_->stop();
    CancelOpen->setEnabled(false);
}

void TForm1::CancelOpenClick()
{
    if (!loader_->Busy())
        return;
    loader_->Cancel();
    StopOpenProgress();
    ShowDocumentName();
}

void TForm1::FinishOpen()
{
    if (!loader_->Busy())
        return;
    StopOpenProgress();
    const QString path = loader_->Path();
    try {
        BusyCursor busy;
        document_.Open(path, loader_->Take());
    } catch (const std::exception& e) {
        // The picture shown before stays, and so does its name.
        ShowDocumentName();
        ShowFileError(path, e);
        return;
    }
    ShowImageState();
    preview_->LoadPreview();
    ImgView->SetImage(&document_.Image());
    FitImageToWindow();
    UpdateUndoButtons();
}

bool TForm1::SaveBtnClick()
{
    if (!document_.ImageLoaded())
        return true;
    try {
        BusyCursor busy;
        document_.Save();
    } catch (const imaging::Error& e) {
        ShowFileError(document_.ImagePath(), e);
        return false;
    }
    return true;
}

void TForm1::TBXItem10Click()
{
    if (SaveBtnClick())
        close();
}

void TForm1::TBXItem38Click()
{
    close();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!AskToSave()) {
        event->ignore();
        return;
    }
    event->accept();
    CancelOpenClick();
    if (!closing_)
        FormDestroy();
}

}  // namespace pixmend
