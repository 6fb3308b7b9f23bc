#pragma once

#include <QDockWidget>

class QAction;
class QFrame;
class QSlider;
class QSpinBox;
class QToolBar;
class QToolButton;
class QWidget;

namespace common {
class ApplyToolbarRow;
}  // namespace common

namespace pixmend {

using common::ApplyToolbarRow;

// The Brightness/Contrast panel: two gauges, the 150 x 150 frame that holds the preview view with
// its two zoom buttons, and the Reset/Apply toolbar. The panel owns the controls and reports what
// the user did through its signals; the window supplies the document, the preview and the undo.
class BrightnessContrastPanel : public QDockWidget {
    Q_OBJECT

public:
    // Side of the square the preview is drawn in.
    static constexpr int kPreviewSide = 150;

    explicit BrightnessContrastPanel(QWidget* parent = nullptr);

    QSlider* Brightness() const { return brightness_; }
    QSlider* Contrast() const { return contrast_; }
    // The edits beside the gauges: each shows its gauge's position, and a number typed there and
    // taken (Enter, or leaving the edit) moves the gauge and counts as its release.
    QSpinBox* BrightnessEdit() const { return brightnessValue_; }
    QSpinBox* ContrastEdit() const { return contrastValue_; }
    int BrightnessValue() const;
    int ContrastValue() const;
    // Sets the gauge positions (and the edits beside them) without raising the release signals.
    void SetBrightnessValue(int value);
    void SetContrastValue(int value);
    // Both gauges back to 0, as after every change of the document.
    void ResetGauges();

    // The 150 x 150 frame with an empty layout; SetPreviewView puts the window's preview into it.
    QFrame* PreviewFrame() const { return previewFrame_; }
    void SetPreviewView(QWidget* view);

    QToolButton* FitToWinMiniBtn() const { return fitToWinMiniBtn_; }
    QToolButton* NoZoomMiniBtn() const { return noZoomMiniBtn_; }
    // The check marks of the two zoom buttons: a click alone does not change them, their
    // handlers do through this.
    void SetPreviewFitted(bool fitted);

    QToolBar* ApplyToolbar() const { return toolbar_; }
    QAction* ResetPreview() const { return resetPreview_; }
    QAction* ApplyBrightness() const { return applyBrightness_; }

signals:
    // A mouse button was released over a gauge; the value is its position then.
    void BrightnessReleased(int value);
    void ContrastReleased(int value);
    void ApplyRequested();
    void ResetRequested();
    void FitToWinMiniRequested();
    void NoZoomMiniRequested();

public slots:
    void BrightnessMouseUp();
    void ContrastMouseUp();
    void ApplyBrightnessClick();
    void ResetPreviewClick();
    // Keeps the Reset/Apply toolbar centred: left edge (panel width - toolbar width) / 2.
    void BrightnessContrastPanelResize();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QSlider* brightness_ = nullptr;
    QSlider* contrast_ = nullptr;
    QSpinBox* brightnessValue_ = nullptr;
    QSpinBox* contrastValue_ = nullptr;
    QFrame* previewFrame_ = nullptr;
    QToolButton* fitToWinMiniBtn_ = nullptr;
    QToolButton* noZoomMiniBtn_ = nullptr;
    ApplyToolbarRow* toolbarRow_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QAction* resetPreview_ = nullptr;
    QAction* applyBrightness_ = nullptr;
};

}  // namespace pixmend
