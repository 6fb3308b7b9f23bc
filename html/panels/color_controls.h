#pragma once

// The colour choosers of the formatting toolbar and the cell panel: the 40-colour palette shown in
// a drop-down menu, the colour dialog hook and the swatch button.

#include "common/panel_widgets.h"

#include <QColor>
#include <QToolButton>
#include <QWidget>

#include <optional>

namespace html {

// Shows the colour dialog preset with initial and returns the chosen colour, or nothing when the
// user cancelled. The window may give the panels its own (the shared dialog with the custom
// colours of Colors.res); tests give one that answers at once.
using ColorChooser = common::ColorChooser;

// The plain chooser: a fully opened colour dialog with the application's custom colours.
std::optional<QColor> AskColor(const QColor& initial, QWidget* parent);

// A grid of the 40 standard colours, eight to a row, framing the cell under the mouse. The
// palette's colour may be one of them, any other colour (chosen in the colour dialog) or none (an
// invalid QColor, the start value).
class PaletteGrid : public common::ColorGrid {
    Q_OBJECT

public:
    explicit PaletteGrid(QWidget* parent = nullptr);

    // Sets the colour and announces it, also when it is the colour already set: setting a colour is
    // what applies it. Block the palette's signals to show a colour without applying it.
    void SetColor(const QColor& color);

signals:
    void ColorChanged(const QColor& color);
    // The user clicked a cell (after ColorChanged).
    void Picked();

protected:
    void CellClicked(const QColor& color) override;
};

// A button showing a colour as a framed swatch. Clicking it is left to the owner.
class ColorSwatchButton : public QToolButton {
    Q_OBJECT

public:
    static constexpr QSize kSwatchSize{32, 14};

    explicit ColorSwatchButton(QWidget* parent = nullptr);

    QColor Color() const { return color_; }
    void SetColor(const QColor& color);

private:
    QColor color_{Qt::white};
};

}  // namespace html
