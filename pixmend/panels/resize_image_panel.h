#pragma once

#include <QDockWidget>
#include <QSize>

class QAction;
class QCheckBox;
class QComboBox;
class QSpinBox;
class QToolBar;

namespace common {
class ApplyToolbarRow;
}  // namespace common

namespace pixmend {

using common::ApplyToolbarRow;

// The Resize Image panel: the new width and height (linked by the aspect ratio when asked), the
// resampler and the Apply toolbar. The window gives the panel the document's size whenever the
// document changes and resizes the document when the panel asks.
class ResizeImagePanel : public QDockWidget {
    Q_OBJECT

public:
    // The entries of ResampleType, in order; the index is the resampler's number.
    static const QStringList& ResamplerNames();
    static constexpr int kDefaultResampler = 1;  // "Bilinear resample"

    explicit ResizeImagePanel(QWidget* parent = nullptr);

    // The aspect-ratio link works only while an image is loaded.
    void SetImageLoaded(bool loaded) { imageLoaded_ = loaded; }
    bool ImageLoaded() const { return imageLoaded_; }

    // The document's current size: the link keeps its proportions (not those of the edits).
    // SetDocumentSize also shows the size in the edits, without raising the link.
    void SetDocumentSize(QSize size);
    QSize DocumentSize() const { return documentSize_; }
    // Shows a size in the edits (each rounded and limited to 1..9999) without raising the link.
    void ShowSize(QSize size);

    QSpinBox* HSize() const { return hSize_; }
    QSpinBox* VSize() const { return vSize_; }
    // The size typed in the edits.
    QSize RequestedSize() const;

    QCheckBox* AspectRatio() const { return aspectRatio_; }

    QComboBox* ResampleType() const { return resampleType_; }
    int SelectedResampler() const;
    // Selects "Bilinear resample" again, as after the texts were translated.
    void SelectDefaultResampler();

    QToolBar* ApplyToolbar() const { return toolbar_; }
    QAction* ResizeBtn() const { return resize_; }

signals:
    void ResizeRequested();

public slots:
    void ResizeBtnClick();
    void HSizeValueChange(int value);
    void VSizeValueChange(int value);
    void ResizeImagePanelResize();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool imageLoaded_ = false;
    QSize documentSize_;
    QSpinBox* hSize_ = nullptr;
    QSpinBox* vSize_ = nullptr;
    QComboBox* resampleType_ = nullptr;
    QCheckBox* aspectRatio_ = nullptr;
    ApplyToolbarRow* toolbarRow_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QAction* resize_ = nullptr;
};

}  // namespace pixmend
