#pragma once

// Widgets the docking panels of both editors are built from: the bold heading, the centred apply
// bar at a panel's foot, the grid of standard colours and the colour dialog that completes it.

#include <QColor>
#include <QPixmap>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QDockWidget;
class QLabel;
class QToolBar;

namespace common {

// A bold heading line of a group of fields.
QLabel* PanelHeading(const QString& text, QWidget* parent);

// The row at the bottom of a panel holding its small apply bar, placed by hand so that the bar's
// left edge is (panel width - bar width) / 2, truncated toward zero. The row keeps it there when the
// bar's width changes (its captions are translated at run time) and when the row moves; the panel
// calls Centre() when it is resized or shown.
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

// Shows the colour dialog preset with initial and returns the chosen colour, or nothing when the
// user cancelled. A panel may be given its own; tests give one that answers at once.
using ColorChooser = std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)>;

// Runs Qt's own (non-native) colour dialog preset with initial: the chosen colour, or nothing when
// the user cancelled.
std::optional<QColor> ExecColorDialog(const QColor& initial, QWidget* parent);

// A colour swatch of size filled with fill (left transparent when fill is invalid, which stands for
// "no colour") and framed in frame.
QPixmap ColorSwatch(QSize size, const QColor& fill, const QColor& frame);

// A grid of the 40 standard colours, eight to a row, framing the cell of its colour. The colour may
// be one of them, any other colour or none (an invalid QColor, the start value). What a click on a
// cell means is left to the editor's own grid (CellClicked).
class ColorGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int kColumns = 8;
    static constexpr int kCell = 18;  // pixels per cell: the swatch and its margin
    static const std::array<QRgb, 40>& StandardColors();

    QColor Color() const { return color_; }

    // The cell at a point, or -1; the rectangle of a cell.
    int CellAt(QPoint point) const;
    QRect CellRect(int index) const;

    QSize sizeHint() const override;

protected:
    // A grid that frames hovered cells also frames the cell under the mouse.
    ColorGrid(bool framesHoveredCell, QWidget* parent);

    // Keeps color and redraws; announcing it is left to the editor's grid.
    void ShowColor(const QColor& color);
    // The user released the mouse over the cell of color.
    virtual void CellClicked(const QColor& color) = 0;

    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool framesHoveredCell_;
    QColor color_;
};

}  // namespace common
