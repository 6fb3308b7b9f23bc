// The image editor's main view: its two zoom modes and the refit when the window changes.

#include "pixmend/main_window.h"

#include "pixmend/image_view.h"
#include "pixmend/view_zoom.h"

#include <QAction>
#include <QEvent>
#include <QMenu>

namespace pixmend {

void TForm1::FitImageToWindow()
{
    if (!document_.ImageLoaded())
        return;
    if (zoom_->Fitted()) {
        ImgView->SetScrollBarThickness(1);
        ImgView->SetScale(FitScale(ImgView->size(), QSize(document_.Image().Width(), document_.Image().Height())));
    } else {
        ImgView->SetScrollBarThickness(0);
    }
}

void TForm1::FitToWinButtonClick()
{
    // The zoom keeps the mode: a menu item has toggled its own check mark before this runs.
    if (zoom_->FitToPage())
        FitImageToWindow();
}

void TForm1::NoZoomButtonClick()
{
    zoom_->OriginalSize();
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FitImageToWindow();
}

void TForm1::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FitImageToWindow();
}

QMenu* TForm1::createPopupMenu()
{
    // The menu bar cannot be hidden; the View items are the way to show and hide the toolbars.
    auto* menu = new QMenu(this);
    menu->addActions({StandardButton, EffectsButton, ToolsButton, SelectionButton});
    return menu;
}

}  // namespace pixmend
