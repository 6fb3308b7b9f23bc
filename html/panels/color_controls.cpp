#include "html/panels/color_controls.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace html {

std::optional<QColor> AskColor(const QColor& initial, QWidget* parent)
{
    // The custom colours are the application's (QColorDialog keeps them for every dialog), so the
    // window's Colors.res slots show here too.
    QColorDialog dialog(initial.isValid() ? initial : QColor(Qt::black), parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

// ---- PaletteGrid ----

const std::array<QRgb, 40>& PaletteGrid::StandardColors()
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

PaletteGrid::PaletteGrid(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
}

void PaletteGrid::SetColor(const QColor& color)
{
    color_ = color;
    update();
    emit ColorChanged(color_);
}

QRect PaletteGrid::CellRect(int index) const
{
    return QRect(2 + (index % kColumns) * kCell, 2 + (index / kColumns) * kCell, kCell, kCell);
}

int PaletteGrid::CellAt(QPoint point) const
{
    const int count = int(StandardColors().size());
    for (int i = 0; i < count; ++i)
        if (CellRect(i).contains(point))
            return i;
    return -1;
}

QSize PaletteGrid::sizeHint() const
{
    const int rows = int(StandardColors().size()) / kColumns;
    return QSize(4 + kColumns * kCell, 4 + rows * kCell);
}

void PaletteGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const auto& colors = StandardColors();
    const int hovered = CellAt(mapFromGlobal(QCursor::pos()));
    for (int i = 0; i < int(colors.size()); ++i) {
        const QRect cell = CellRect(i);
        const QRgb rgb = colors[std::size_t(i)];
        if ((color_.isValid() && color_.rgb() == rgb) || (underMouse() && i == hovered)) {
            painter.setPen(palette().color(QPalette::Highlight));
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
        }
        const QRect swatch = cell.adjusted(2, 2, -2, -2);
        painter.fillRect(swatch, QColor::fromRgb(rgb));
        painter.setPen(QColor(128, 128, 128));
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    }
}

void PaletteGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const int cell = CellAt(event->position().toPoint());
    if (cell < 0)
        return;
    SetColor(QColor::fromRgb(StandardColors()[std::size_t(cell)]));
    emit Picked();
}

void PaletteGrid::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    update();
}

void PaletteGrid::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    update();
}

// ---- ColorSwatchButton ----

ColorSwatchButton::ColorSwatchButton(QWidget* parent) : QToolButton(parent)
{
    setIconSize(kSwatchSize);
    SetColor(Qt::white);
}

void ColorSwatchButton::SetColor(const QColor& color)
{
    color_ = color;
    QPixmap swatch(kSwatchSize);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    if (color_.isValid())
        painter.fillRect(swatch.rect(), color_);
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    setIcon(QIcon(swatch));
}

}  // namespace html
