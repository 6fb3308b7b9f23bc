// The image editor's File commands: opening, saving, and the question before changes are lost.

#include "pixmend/main_window.h"

#include "common/error.h"
#include "common/interface_texts.h"
#include "common/message_box.h"
#include "imaging/error.h"
#include "pixmend/busy_cursor.h"
#include "pixmend/image_view.h"
#include "pixmend/open_picture_dialog.h"
#include "pixmend/preview_controller.h"

#include <QCloseEvent>
#include <QFileInfo>

namespace pixmend {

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

void TForm1::OpenPicture(const QString& path)
{
    try {
        BusyCursor busy;
        document_.Open(path);
    } catch (const imaging::Error& e) {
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
    if (!closing_)
        FormDestroy();
}

}  // namespace pixmend
