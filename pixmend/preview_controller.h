#pragma once

#include "imaging/image.h"

#include <QObject>
#include <QRect>

#include <functional>

namespace pixmend {

class BrightnessContrastPanel;
class Document;
class PreviewView;

// The brightness and contrast preview: the document's pixels, shown in the 150 x 150 preview
// fitted or at its own size, or, once a gauge is released, a copy of its own carrying the gauge's
// adjustment until the window applies it to the document. Without an adjustment the preview
// shows the document itself, so a command does not copy the whole picture for it. The handlers of the panel's gauges, zoom buttons and Reset
// are here; Apply changes the document and so stays with the window, which asks Adjustment() and
// calls Applied() afterwards.
class PreviewController : public QObject {
    Q_OBJECT

public:
    // The document, the view and the panel belong to the window and outlive this object.
    PreviewController(const Document& document, PreviewView* view, BrightnessContrastPanel* panel, QObject* parent);

    // The document was opened: the preview shows its pixels, fitted, without an adjustment; the
    // gauges stay as they are.
    void LoadPreview();
    // The document changed: the preview shows its pixels as they are, fitted, without an
    // adjustment; the gauges go back to 0 when asked.
    void ShowDocument(bool resetGauges);

    // The adjustment the preview shows, or an empty function.
    const std::function<void(imaging::Image&)>& Adjustment() const { return adjust_; }
    // The adjustment is now in the document: the preview follows it and keeps its zoom.
    void Applied();

    // The handlers of the panel.
    void BrightnessMouseUp(int offset);
    void ContrastMouseUp(int amount);
    void ResetPreviewClick();
    void FitToWinMiniBtnClick();
    void NoZoomMiniBtnClick();

    // Pixels that came into view (the preview was panned or zoomed) get the adjustment too.
    void AdjustVisiblePreview();

private:
    void ShowAdjustedPreview(const std::function<void(imaging::Image&)>& adjust);
    void ClearPreviewAdjustment();

    const Document& document_;
    PreviewView* view_;
    BrightnessContrastPanel* panel_;
    imaging::Image previewImage_;
    // The released gauge's adjustment, applied to the document's pixels as the preview shows them:
    // only previewAdjusted_ (image pixels) of previewImage_ carries it, the rest is never on screen.
    // previewImage_ is empty while there is no adjustment.
    // Pointwise adjustments commute with a 1:1 view, so at the preview's own size adjusting the
    // visible part gives the same pixels on screen; fitted, every pixel shows and all are adjusted.
    std::function<void(imaging::Image&)> adjust_;
    QRect previewAdjusted_;
};

}  // namespace pixmend
