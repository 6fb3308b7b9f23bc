#include "pixmend/preview_controller.h"

#include "imaging/operations/area.h"
#include "imaging/operations/brightness_contrast.h"
#include "pixmend/document.h"
#include "pixmend/image_view.h"
#include "pixmend/preview_view.h"
#include "pixmend/panels/brightness_contrast_panel.h"

#include <QToolButton>

namespace pixmend {

PreviewController::PreviewController(const Document& document, PreviewView* view, BrightnessContrastPanel* panel,
                                     QObject* parent)
    : QObject(parent), document_(document), view_(view), panel_(panel)
{
    // Panning or zooming the preview brings pixels into view that still need the adjustment.
    connect(view_, &ImageView::ImageRectChanged, this, &PreviewController::AdjustVisiblePreview);
}

void PreviewController::LoadPreview()
{
    // The document's own pixels, not a second read of its file: they are the same, and a large
    // picture is decoded only once.
    ClearPreviewAdjustment();
    FitToWinMiniBtnClick();
}

void PreviewController::ShowDocument(bool resetGauges)
{
    if (!document_.ImageLoaded())
        return;
    ClearPreviewAdjustment();
    FitToWinMiniBtnClick();
    if (resetGauges)
        panel_->ResetGauges();
}

void PreviewController::Applied()
{
    if (!adjust_)
        return;
    // The document now holds what the preview showed.
    ClearPreviewAdjustment();
}

void PreviewController::BrightnessMouseUp(int offset)
{
    ShowAdjustedPreview([offset](imaging::Image& image) { imaging::AdjustBrightness(image, offset); });
}

void PreviewController::ContrastMouseUp(int amount)
{
    ShowAdjustedPreview([amount](imaging::Image& image) { imaging::AdjustContrast(image, amount); });
}

void PreviewController::ResetPreviewClick()
{
    if (!document_.ImageLoaded())
        return;
    ClearPreviewAdjustment();
    FitToWinMiniBtnClick();
    panel_->ResetGauges();
}

void PreviewController::FitToWinMiniBtnClick()
{
    if (!document_.ImageLoaded())
        return;
    view_->SetFilter(imaging::StretchFilter::Lanczos);
    view_->SetScrollBarThickness(1);
    view_->SetScale(PreviewFitScale(QSize(document_.Image().Width(), document_.Image().Height())));
    view_->Refresh();
    panel_->SetPreviewFitted(true);
}

void PreviewController::NoZoomMiniBtnClick()
{
    if (!document_.ImageLoaded())
        return;
    view_->SetFilter(imaging::StretchFilter::Linear);
    view_->SetScale(1.0);
    view_->Refresh();
    panel_->SetPreviewFitted(false);
}

void PreviewController::ShowAdjustedPreview(const std::function<void(imaging::Image&)>& adjust)
{
    if (!document_.ImageLoaded())
        return;
    // The preview is the document with only the released gauge's adjustment, in a copy of its own
    // made at the first release after the document changed.
    if (!adjust_) {
        view_->FinishReading();
        previewImage_ = document_.Image();
    }
    view_->SetImage(&previewImage_);
    adjust_ = adjust;
    previewAdjusted_ = QRect();
    if (panel_->FitToWinMiniBtn()->isChecked())
        FitToWinMiniBtnClick();
    AdjustVisiblePreview();
    view_->Refresh();
}

void PreviewController::AdjustVisiblePreview()
{
    const imaging::Image& source = document_.Image();
    if (!adjust_ || previewImage_.Width() != source.Width() || previewImage_.Height() != source.Height())
        return;
    const QRect bounds(0, 0, source.Width(), source.Height());
    QRect visible = bounds;
    if (!panel_->FitToWinMiniBtn()->isChecked()) {
        const QRectF shown(view_->ViewportToImage(QPointF(0, 0)),
                           view_->ViewportToImage(QPointF(view_->viewport()->width(), view_->viewport()->height())));
        // A margin of two pixels covers every neighbour the view's filter may read.
        visible = shown.toAlignedRect().adjusted(-2, -2, 2, 2).intersected(bounds);
    }
    if (visible.isEmpty() || previewAdjusted_.contains(visible))
        return;
    // The view may be reducing previewImage_ in the background.
    view_->FinishReading();
    imaging::ChangeArea(source, {visible.x(), visible.y(), visible.width(), visible.height()}, adjust_, previewImage_);
    previewAdjusted_ = visible;
    view_->Refresh();
}

void PreviewController::ClearPreviewAdjustment()
{
    adjust_ = nullptr;
    previewAdjusted_ = QRect();
    // The view lets go of previewImage_ before it goes.
    view_->SetImage(document_.ImageLoaded() ? &document_.Image() : nullptr);
    previewImage_ = imaging::Image();
}

}  // namespace pixmend
