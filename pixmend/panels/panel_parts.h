#pragma once

// Pieces every panel of the image editor is built from.

#include "common/panel_widgets.h"

#include <QString>
#include <QWidget>

class QGridLayout;

namespace pixmend {

// A bold heading line of a panel.
using common::PanelHeading;

// An edit with its caption before it in a grid row; the caption's access key moves to the edit.
void AddLabelledEdit(QGridLayout* grid, const QString& caption, QWidget* edit, int row, int column);

// The row at the bottom of a panel holding its small apply toolbar, centred on the panel; the panel
// calls Centre() from its resize handler.
using common::ApplyToolbarRow;

}  // namespace pixmend
