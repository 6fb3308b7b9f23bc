#pragma once

#include "pixmend/image_view.h"

#include <QPoint>

namespace pixmend {

// The 150 x 150 preview: an image view without a frame that pans with the mouse. While a mouse
// button is held the picture follows the pointer; this only moves anything when the image is
// larger than the view (the preview at its own size), never when it is fitted.
class PreviewView : public ImageView {
    Q_OBJECT

public:
    explicit PreviewView(QWidget* parent = nullptr);

    bool Dragging() const { return dragging_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    // The preview keeps the scroll area's own wheel: it neither zooms nor scrolls sideways.
    void wheelEvent(QWheelEvent* event) override;

private:
    bool dragging_ = false;
    QPoint last_;  // the last pointer position seen over the preview
};

}  // namespace pixmend
