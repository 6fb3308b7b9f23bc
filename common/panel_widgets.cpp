#include "common/panel_widgets.h"

#include <QColorDialog>
#include <QCursor>
#include <QDockWidget>
#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>

namespace common {

QLabel* PanelHeading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// ---- ApplyToolbarRow ----

ApplyToolbarRow::ApplyToolbarRow(QDockWidget* panel, const QString& toolbarName, QWidget* parent)
    : QWidget(parent), panel_(panel), toolbar_(new QToolBar(toolbarName, this))
{
    toolbar_->setObjectName(toolbarName);
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar_->installEventFilter(this);
}

void ApplyToolbarRow::Centre()
{
    // Integer division truncates toward zero, also when the panel is narrower than the bar.
    const int left = (panel_->width() - toolbar_->width()) / 2;
    toolbar_->move(left - mapTo(panel_, QPoint(0, 0)).x(), 0);
}

bool ApplyToolbarRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == toolbar_ && event->type() == QEvent::LayoutRequest) {
        toolbar_->adjustSize();
        setFixedHeight(toolbar_->height());
        Centre();
    }
    return QWidget::eventFilter(watched, event);
}

void ApplyToolbarRow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    Centre();
}

void ApplyToolbarRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Centre();
}

// ---- colours ----

std::optional<QColor> ExecColorDialog(const QColor& initial, QWidget* parent)
{
    QColorDialog dialog(initial, parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

QPixmap ColorSwatch(QSize size, const QColor& fill, const QColor& frame)
{
    QPixmap swatch(size);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    if (fill.isValid())
        painter.fillRect(swatch.rect(), fill);
    painter.setPen(frame);
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    return swatch;
}

// ---- ColorGrid ----

const std::array<QRgb, 40>& ColorGrid::StandardColors()
{
    // Five rows of eight: dark shades, full shades, bright shades, light shades, pale shades, each
    // row ending in a grey; black first and white last.
    static const std::array<QRgb, 40> colors{
        0xFF000000, 0xFF993300, 0xFF333300, 0xFF003300, 0xFF003366, 0xFF000080, 0xFF333399, 0xFF333333,
        0xFF800000, 0xFFFF6600, 0xFF808000, 0xFF008000, 0xFF008080, 0xFF0000FF, 0xFF666699, 0xFF808080,
        0xFFFF0000, 0xFFFF9900, 0xFF99CC00, 0xFF339966, 0xFF33CCCC, 0xFF3366FF, 0xFF800080, 0xFF969696,
        0xFFFF00FF, 0xFFFFCC00, 0xFFFFFF00, 0xFF00FF00, 0xFF00FFFF, 0xFF00CCFF, 0xFF993366, 0xFFC0C0C0,
        0xFFFF99CC, 0xFFFFCC99, 0xFFFFFF99, 0xFFCCFFCC, 0xFFCCFFFF, 0xFF99CCFF, 0xFFCC99FF, 0xFFFFFFFF,
    };
    return colors;
}

ColorGrid::ColorGrid(bool framesHoveredCell, QWidget* parent) : QWidget(parent), framesHoveredCell_(framesHoveredCell)
{
    setMouseTracking(true);
}

void ColorGrid::ShowColor(const QColor& color)
{
    color_ = color;
    update();
}

QRect ColorGrid::CellRect(int index) const
{
    return QRect(2 + (index % kColumns) * kCell, 2 + (index / kColumns) * kCell, kCell, kCell);
}

int ColorGrid::CellAt(QPoint point) const
{
    const int count = int(StandardColors().size());
    for (int i = 0; i < count; ++i)
        if (CellRect(i).contains(point))
            return i;
    return -1;
}

QSize ColorGrid::sizeHint() const
{
    const int rows = int(StandardColors().size()) / kColumns;
    return QSize(4 + kColumns * kCell, 4 + rows * kCell);
}

void ColorGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const auto& colors = StandardColors();
    const int hovered = framesHoveredCell_ && underMouse() ? CellAt(mapFromGlobal(QCursor::pos())) : -1;
    for (int i = 0; i < int(colors.size()); ++i) {
        const QRect cell = CellRect(i);
        const QRgb rgb = colors[std::size_t(i)];
        if ((color_.isValid() && color_.rgb() == rgb) || i == hovered) {
            painter.setPen(palette().color(QPalette::Highlight));
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
        }
        const QRect swatch = cell.adjusted(2, 2, -2, -2);
        painter.fillRect(swatch, QColor::fromRgb(rgb));
        painter.setPen(QColor(128, 128, 128));
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    }
}

void ColorGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const int cell = CellAt(event->position().toPoint());
    if (cell < 0)
        return;
    CellClicked(QColor::fromRgb(StandardColors()[std::size_t(cell)]));
}

void ColorGrid::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (framesHoveredCell_)
        update();
}

void ColorGrid::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (framesHoveredCell_)
        update();
}

}  // namespace common
