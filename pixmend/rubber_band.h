#pragma once

#include "pixmend/selection_band.h"

#include <QWidget>

class QMouseEvent;

namespace pixmend {

class ImageView;

// The rubber band over an image view: draws the selection's frame and handles over the picture,
// follows the view's zoom and scrolling, and lets the mouse move and resize it. It takes the
// view's mouse input only while it is attached; a detached band is hidden and lets every event
// through. The rules are SelectionBand's; this widget only draws and passes the mouse on.
class RubberBand : public QWidget {
    Q_OBJECT

public:
    explicit RubberBand(ImageView* view);
    ~RubberBand() override;

    const imaging::SelectionRect& Rect() const { return band_.Rect(); }
    bool Attached() const { return attached_; }

    // Takes the rectangle, shows the band and takes the mouse.
    void Attach(const imaging::SelectionRect& rect);
    // Lets go: hidden, the mouse goes to the view again.
    void Detach();
    // Moves the band to a rectangle (no minimum size) without raising Changed.
    void SetRect(const imaging::SelectionRect& rect);

signals:
    // A mouse drag changed the rectangle.
    void Changed(const imaging::SelectionRect& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool MousePress(QMouseEvent* event);
    bool MouseMove(QMouseEvent* event);
    bool MouseRelease(QMouseEvent* event);
    void FollowView();

    ImageView* view_;
    SelectionBand band_;
    bool attached_ = false;
};

}  // namespace pixmend
