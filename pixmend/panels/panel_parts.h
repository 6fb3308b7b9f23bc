#pragma once

// Pieces every panel of the image editor is built from.

#include "common/panel_widgets.h"

#include <QList>
#include <QMargins>
#include <QSize>
#include <QSpinBox>
#include <QString>
#include <QWidget>

#include <optional>

class QDockWidget;
class QGridLayout;
class QMainWindow;

namespace pixmend {

// Width of every panel when docked at the left or right edge.
inline constexpr int kPanelWidth = 224;

// Margins around a panel's controls: narrow at the sides, so that two edits with their captions
// share a row of a panel kPanelWidth wide.
inline constexpr QMargins kPanelMargins{4, 6, 4, 6};

// The widget that holds a panel's controls. It asks for what its layout asks for and at least
// kPanelWidth in width, so that a dock area holding only narrow panels still starts at the panels'
// width (the dock area sizes a panel by what its contents ask for).
QWidget* PanelContent(QWidget* parent);

// A bold heading line of a panel.
using common::PanelHeading;

// An edit with its caption before it in a grid row; the caption's access key moves to the edit.
void AddLabelledEdit(QGridLayout* grid, const QString& caption, QWidget* edit, int row, int column);

// The row at the bottom of a panel holding its small apply toolbar, centred on the panel; the panel
// calls Centre() from its resize handler.
using common::ApplyToolbarRow;

// An integer edit whose typed number is brought into its range rather than refused: a number above
// the maximum may be typed in full and becomes the maximum when the edit takes it (Enter, leaving
// the edit, interpretText()), one below the minimum becomes the minimum. Its preferred width holds
// its widest number with prefix and suffix and no more.
class RangeSpinBox : public QSpinBox {
public:
    explicit RangeSpinBox(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    // The whole number in input without prefix and suffix, or nothing when it is not one.
    std::optional<qlonglong> TypedNumber(const QString& input) const;
};

// Whenever one of panels is shown or docked while window is on screen, the panels docked beside it
// in the same dock area get the height (in a top or bottom area the width) their controls ask for;
// the area then shares out what is left. So a panel just shown is not squeezed, its apply bar
// scrolled out of sight, while a panel shown earlier keeps room it does not use. The sizes the
// window starts with (as designed, or as a layout file restored them) are left as they are.
void KeepPanelsAtNaturalSize(QMainWindow* window, const QList<QDockWidget*>& panels);

}  // namespace pixmend
