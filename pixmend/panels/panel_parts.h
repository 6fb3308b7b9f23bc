#pragma once

// Pieces every panel of the image editor is built from.

#include <QString>
#include <QWidget>

class QDockWidget;
class QGridLayout;
class QLabel;
class QToolBar;

namespace pixmend {

// A bold heading line of a panel.
QLabel* PanelHeading(const QString& text, QWidget* parent);

// An edit with its caption before it in a grid row; the caption's access key moves to the edit.
void AddLabelledEdit(QGridLayout* grid, const QString& caption, QWidget* edit, int row, int column);

// The row at the bottom of a panel holding its small apply toolbar, placed by hand so that the
// toolbar's left edge is (panel width - toolbar width) / 2, truncated toward zero. The row keeps
// it there when the toolbar's width changes (its captions are translated at run time) and when the
// row moves; the panel calls Centre() from its resize handler.
class ApplyToolbarRow : public QWidget {
public:
    ApplyToolbarRow(QDockWidget* panel, const QString& toolbarName, QWidget* parent);

    QToolBar* Toolbar() const { return toolbar_; }
    void Centre();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QDockWidget* panel_;
    QToolBar* toolbar_;
};

}  // namespace pixmend
