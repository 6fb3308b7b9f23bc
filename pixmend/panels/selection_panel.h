#pragma once

#include <QDockWidget>

class QAction;
class QSpinBox;
class QToolBar;

namespace common {
class ApplyToolbarRow;
}  // namespace common

namespace pixmend {

using common::ApplyToolbarRow;

// A selection's place as the edits show it: whole pixels, the width and height possibly 0 or
// negative when typed so.
struct SelectionLocation {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const SelectionLocation&, const SelectionLocation&) = default;
};

// The Selection panel: the selection's left, top, width and height, and "Update Selection". The
// edits and the button are usable only while a selection exists; the window enables them, shows
// the rectangle and moves the selection when the panel asks.
class SelectionPanel : public QDockWidget {
    Q_OBJECT

public:
    static constexpr int kLimit = 9999;  // the edits take -9999 to 9999

    explicit SelectionPanel(QWidget* parent = nullptr);

    QSpinBox* LeftEdit() const { return left_; }
    QSpinBox* TopEdit() const { return top_; }
    QSpinBox* WidthEdit() const { return width_; }
    QSpinBox* HeightEdit() const { return height_; }
    QToolBar* ApplyToolbar() const { return toolbar_; }
    QAction* UpdateSelectionBtn() const { return update_; }

    // Enables or disables the four edits and "Update Selection" together.
    void SetLocationEnabled(bool enabled);
    // Shows a location in the edits (each limited to the edits' range) without raising anything.
    void ShowLocation(const SelectionLocation& location);
    SelectionLocation Location() const;

signals:
    void UpdateSelectionRequested();

public slots:
    void UpdateSelectionBtnClick();
    void SelectionPanelResize();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QSpinBox* left_ = nullptr;
    QSpinBox* top_ = nullptr;
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
    ApplyToolbarRow* toolbarRow_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QAction* update_ = nullptr;
};

}  // namespace pixmend
