#include "html/panels/color_controls.h"

#include <QIcon>

namespace html {

std::optional<QColor> AskColor(const QColor& initial, QWidget* parent)
{
    // The custom colours are the application's (QColorDialog keeps them for every dialog), so the
    // window's Colors.res slots show here too.
    return common::ExecColorDialog(initial.isValid() ? initial : QColor(Qt::black), parent);
}

// ---- PaletteGrid ----

PaletteGrid::PaletteGrid(QWidget* parent) : common::ColorGrid(true, parent) {}

void PaletteGrid::SetColor(const QColor& color)
{
    ShowColor(color);
    emit ColorChanged(Color());
}

void PaletteGrid::CellClicked(const QColor& color)
{
    SetColor(color);
    emit Picked();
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
    setIcon(QIcon(common::ColorSwatch(kSwatchSize, color_, QColor(128, 128, 128))));
}

}  // namespace html
